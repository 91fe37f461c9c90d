/*
 * Keeps the black list, the white list and the interception history in memory as mirrors of an
 * SQLite file, and looks numbers up in them and in copies of the address book and yellow pages. An
 * added or removed row goes to the file first and changes the mirror only if that worked; an
 * update reloads the mirrors. Indexes by number, or by date and number for history, spare the
 * lookups a walk through the lists. One lock guards this state, and methods holding it call others
 * that take it again, so it has to be recursive.
 */
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "AppShell/CoreDataProvider.h"
#include "AppShell/SysUtils.h"
#include "CallIntercepter/YellowPageFile.h"
#include "Device/AddressBook.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Sql.h"

namespace {
// A missing key or a value that is not a string gives the shared empty string. The reference
// otherwise points into the row and lasts only as long as that value does.
const std::string& field(const fnd::Dictionary& row, const char* key) {
    static const std::string empty;
    auto it = row.find(key);
    return it != row.end() && it->second.isString() ? it->second.asString() : empty;
}
}  // namespace

CIDataManager& CIDataManager::shareCallIntercepterData() {
    static CIDataManager* shared = [] {
        auto* s = new CIDataManager;
        // A sandbox reset closes the file and empties the mirrors but keeps the object; the next
        // call to shareCallIntercepterData() starts it again with the library path of that moment.
        fnd::Sandbox::addResetHook([s] {
            std::lock_guard g(s->lock_);
            s->stop();
        });
        return s;
    }();
    std::lock_guard g(shared->lock_);
    // Checked under the lock, so two threads arriving together start the store once.
    if (!shared->started_) shared->start();
    return *shared;
}

CIDataManager::CIDataManager() = default;
CIDataManager::~CIDataManager() = default;

std::string CIDataManager::getDataBaseFilePath() const {
    return fnd::Sandbox::library() + "/CallIntercepter/CallIntercepter.sqlite";
}

void CIDataManager::start() {
    // Set first, so that a call back into shareCallIntercepterData() on this thread during the
    // start does not start it a second time.
    started_ = true;
    state_ = openStore();
    damageNoticePending_ = state_ != StoreState::Good;
    _readAddressBook();
    _readYellowPage();
    // This book is kept for its change callback alone; _readAddressBook creates another one for
    // each read.
    watchedBook_ = dev::AddressBook::create();
    if (watchedBook_)
        watchedBook_->registerExternalChangeCallback([] { CIDataManager::shareCallIntercepterData()._readAddressBook(); });
}

CIDataManager::StoreState CIDataManager::openStore() {
    // At most two attempts follow: the file as found and, if that was moved aside, a new one in
    // its place.
    damagedCopy_.clear();
    if (openAndCheck()) return StoreState::Good;
    const int code = lastErrorCode();
    // Another connection holding the file is no sign of damage: the lists stay as read (empty).
    if (isOpen() && (code == store::sql::kBusy || code == store::sql::kLocked)) return StoreState::Good;
    // The error code and the read-only answer both belong to the open connection, so they are
    // taken before close().
    const bool readOnly = isOpen() && isReadOnlyFile();
    close();
    const std::string path = getDataBaseFilePath();
    // Only a file SQLite calls damaged, one without the tables and columns of this store, or
    // something other than a file in its place, is set aside. One that cannot be written, or not
    // read at this moment (an I/O error, no memory or room), says nothing of what it holds: it stays
    // for the next start, and until then the lists are empty and changes are refused.
    struct stat st {};
    // lstat looks at the path itself, so even a symbolic link counts as something other than a
    // file. With nothing at the path it fails, and the store is not called damaged. kError is
    // included because SQLite reports a missing table or column with that general code.
    const bool damaged = ::lstat(path.c_str(), &st) == 0 &&
                         (!S_ISREG(st.st_mode) || (!readOnly && (store::sql::meansDamage(code) || code == store::sql::kError)));
    if (!damaged) {
        report("the store cannot be read or written now; it is left as it is and changes to the lists are refused");
        clearLists();
        return StoreState::Unusable;
    }
    const std::string aside = CoreDataProvider::numberedBackupPath(path);
    if (fnd::FileManager::fileExists(path) && CoreDataProvider::moveStoreFiles(path, aside)) {
        report("the damaged store was moved to " + aside);
        damagedCopy_ = aside;
        // The new file has to pass the same checks. If it fails, the state is Unusable although
        // damagedCopy_ still names the file moved away.
        if (openAndCheck()) return StoreState::SetAside;
    }
    report("the store cannot be used; changes to the lists are refused");
    close();
    clearLists();
    return StoreState::Unusable;
}

bool CIDataManager::openAndCheck() {
    // A file that opens but cannot be written fails too, as changes to the lists have to reach it;
    // openStore then leaves it in place.
    if (!init() || isReadOnlyFile()) return false;
    // LIMIT 0 fetches no rows, but SQLite still has to resolve each named column, so a missing one
    // fails here. The SELECT * queries in loadLists would not notice it.
    return rowsWithQuery("SELECT PhoneNumber, Name, Desc, Location, JoinWay, JoinTime, CIListType FROM BlackAndWhiteList "
                         "LIMIT 0") &&
           rowsWithQuery("SELECT PhoneNumber, InterceptDate, InterceptType, HasRead FROM CIHistoryList LIMIT 0") &&
           // Deleting, marking and ordering history records look them up by date and number.
           execSql("CREATE INDEX IF NOT EXISTS CIHistoryList_InterceptDate_PhoneNumber ON CIHistoryList (InterceptDate, "
                   "PhoneNumber)") &&
           loadLists();
}

CIDataManager::StoreState CIDataManager::storeState() {
    std::lock_guard g(lock_);
    return state_;
}

std::string CIDataManager::damagedStoreCopy() {
    std::lock_guard g(lock_);
    return damagedCopy_;
}

bool CIDataManager::damageNoticePending() {
    std::lock_guard g(lock_);
    return damageNoticePending_;
}

bool CIDataManager::takeDamageNotice() {
    std::lock_guard g(lock_);
    // Read and cleared in one step under the lock, so two callers cannot both be told to show the
    // notice.
    return std::exchange(damageNoticePending_, false);
}

// Takes no lock itself, as the reset hook already holds it. state_ and the pending notice are left
// for the next start() to set.
void CIDataManager::stop() {
    started_ = false;
    watchedBook_.reset();
    close();
    clearLists();
    addressBook_.clear();
    yellowPage_.clear();
    addressBookIndex_.clear();
    yellowPageIndex_.clear();
}

void CIDataManager::initList() {
    std::lock_guard g(lock_);
    // A list that cannot be read from an open file (locked by another connection) keeps its
    // mirror: an empty list would let every blocked number ring through. Without a file the
    // lists are empty.
    if (loadLists() || isOpen()) return;
    clearLists();
}

// The indexes are emptied with the lists; a row or position kept from before would lead to an
// entry that is gone.
void CIDataManager::clearLists() {
    black_.clear();
    white_.clear();
    history_.clear();
    historyByKey_.clear();
    blackIndex_ = {};
    whiteIndex_ = {};
}

bool CIDataManager::loadLists() {
    std::lock_guard g(lock_);
    // Rows are gathered in a separate list and swapped in only after the query succeeded, so a
    // failed read leaves that mirror as it was.
    auto load = [this](CIList& list, const char* sql) {
        auto rows = rowsWithQuery(sql);
        if (!rows) return false;
        CIList out;
        for (auto& row : *rows) out.push_back(std::make_shared<fnd::Dictionary>(std::move(row)));
        list = std::move(out);
        return true;
    };
    bool ok = load(black_, "SELECT * FROM BlackAndWhiteList WHERE CIListType = 100");
    // load() stands before `&& ok` so that it runs even when an earlier list failed.
    ok = load(white_, "SELECT * FROM BlackAndWhiteList WHERE CIListType = 200") && ok;
    // Newest first, the order addContatct keeps by putting a new record at the front.
    ok = load(history_, "SELECT * FROM CIHistoryList ORDER BY InterceptDate DESC") && ok;
    // Positions from the old lists no longer hold; find() rebuilds these two at the next lookup,
    // while the history index is rebuilt at once.
    blackIndex_.valid = whiteIndex_.valid = false;
    indexHistory();
    return ok;
}

// The zero byte parts the two fields: without it, date "1" with number "23" and date "12" with
// number "3" would both give "123".
std::string CIDataManager::historyKey(const fnd::Dictionary& row) {
    std::string key = field(row, "InterceptDate");
    key.push_back('\0');
    key += field(row, "PhoneNumber");
    return key;
}

// Holds the rows themselves, not their positions, since each new record at the front of history_
// would shift every position.
void CIDataManager::indexHistory() {
    historyByKey_.clear();
    historyByKey_.reserve(history_.size());
    for (const auto& r : history_)
        if (r) historyByKey_.emplace(historyKey(*r), r);
}

bool CIDataManager::addContatct(const CIRow& row, int type) {
    if (!row) return false;
    std::lock_guard g(lock_);
    if (type == kCIListTypeHistory) {
        if (!insertTable("CIHistoryList", *row)) return false;
        history_.push_front(row);
        historyByKey_.emplace(historyKey(*row), row);
        return true;
    }
    if (type != kCIListTypeBlack && type != kCIListTypeWhite) return false;
    (*row)["CIListType"] = fnd::Value(type);
    // The type was written into the row first, so the file, the mirror and the caller's row agree
    // on it.
    if (!insertTable("BlackAndWhiteList", *row)) return false;
    CIList& list = type == kCIListTypeBlack ? black_ : white_;
    Index& index = type == kCIListTypeBlack ? blackIndex_ : whiteIndex_;
    // The mirror shares the caller's row object, so a later edit through that pointer shows up
    // here as well.
    list.push_back(row);
    // The new entry is last, so its position is size - 1. try_emplace lets the first entry win
    // when a number occurs twice, as the rebuild in find() does; an invalid index is left to that
    // rebuild.
    if (index.valid) index.first.try_emplace(field(*row, "PhoneNumber"), list.size() - 1);
    return true;
}

// Number and date together pick the record, so records that share both are marked together.
void CIDataManager::markReadHistoryItem(const fnd::Dictionary& row) {
    std::lock_guard g(lock_);
    updateTable("CIHistoryList", {{"HasRead", fnd::Value("YES")}}, "PhoneNumber = ? AND InterceptDate = ?",
                {fnd::Value(field(row, "PhoneNumber")), fnd::Value(field(row, "InterceptDate"))});
}

bool CIDataManager::updateContact(const fnd::Dictionary& row, int fromType, int toType) {
    std::lock_guard g(lock_);
    bool ok = true;
    if (fromType == kCIListTypeBlack || fromType == kCIListTypeWhite) {
        fnd::Dictionary copy = row;
        copy["CIListType"] = fnd::Value(toType);
        // The entry is found by the number in `row` itself, so this serves to change the other
        // fields or the list, not the number.
        ok = updateTable("BlackAndWhiteList", copy, "PhoneNumber = ?", {fnd::Value(field(row, "PhoneNumber"))});
    }
    // An entry may have moved from one list to the other, so the mirrors are read again. `row` is
    // not used after this point, as the reload may free it if it was a mirror row.
    initList();
    return ok;
}

bool CIDataManager::dropHistoryRow(const fnd::Dictionary& row) {
    // Rows of equal content share the number and the date; they are found by that pair and held
    // here while they leave, as the row given may be one of them.
    auto [from, to] = historyByKey_.equal_range(historyKey(row));
    std::vector<CIRow> leaving;
    for (auto it = from; it != to;) {
        // The address is compared first, which spares the content comparison when the caller
        // passed the mirror's own row.
        if (it->second.get() == &row || *it->second == row) {
            leaving.push_back(it->second);
            it = historyByKey_.erase(it);
        } else {
            ++it;
        }
    }
    for (const CIRow& r : leaving) {
        // Compares pointers, not contents, so exactly the row taken out of the index leaves the
        // list.
        auto at = std::find(history_.begin(), history_.end(), r);
        if (at != history_.end()) history_.erase(at);
    }
    return !leaving.empty();
}

bool CIDataManager::removeContact(const fnd::Dictionary& given, int type) {
    std::lock_guard g(lock_);
    if (type == kCIListTypeHistory) {
        if (!deleteFromTable("CIHistoryList", "PhoneNumber = ? AND InterceptDate = ?",
                             {fnd::Value(field(given, "PhoneNumber")), fnd::Value(field(given, "InterceptDate"))}))
            return false;
        dropHistoryRow(given);
        return true;
    }
    if (type != kCIListTypeBlack && type != kCIListTypeWhite) return false;
    const fnd::Dictionary row = given;  // the mirror update below may free a mirror row given
    if (!deleteFromTable("BlackAndWhiteList", "PhoneNumber = ?", {fnd::Value(field(row, "PhoneNumber"))})) return false;
    // Removing a row moves the later ones down: with A, B and C at 0, 1 and 2, dropping A puts B
    // at 0 while the index still says 1. Hence the index is marked invalid afterwards.
    std::erase_if(type == kCIListTypeBlack ? black_ : white_, [&row](const CIRow& r) { return r && *r == row; });
    (type == kCIListTypeBlack ? blackIndex_ : whiteIndex_).valid = false;
    return true;
}

bool CIDataManager::removeContactWithArray(const std::vector<fnd::Dictionary>& rows, int type) {
    std::lock_guard g(lock_);
    bool ok = true;
    // The removal stands before `&& ok`, so one failure does not stop the rest. The result is true
    // only if each removal worked, and for an empty array.
    for (const auto& r : rows) ok = removeContact(r, type) && ok;
    return ok;
}

// The pointers in `records` must not be null. The result holds the records that left the file, in
// the order given, also when `stop` ended the work early.
std::vector<CIRow> CIDataManager::removeHistoryRecords(const std::vector<CIRow>& records, const std::atomic<bool>& stop,
                                                       bool& allSaved) {
    allSaved = true;
    std::vector<CIRow> deleted;
    deleted.reserve(records.size());
    std::size_t next = 0;
    // Each record is looked at in turn and `stop` checked before it; for the first of a group that
    // is before the store's lock is taken, which is let go between groups so that a ringing call
    // is judged meanwhile.
    while (next < records.size() && !stop) {
        std::lock_guard g(lock_);
        // If no transaction could be begun, the deletions are still made, each saved on its own,
        // and there is no commit to wait for.
        const bool grouped = beginTransaction();
        const std::size_t groupStart = deleted.size();
        for (std::size_t n = 0; n < kCIDeletionGroup && next < records.size() && (n == 0 || !stop); ++n, ++next) {
            if (removeContact(*records[next], kCIListTypeHistory)) deleted.push_back(records[next]);
            else allSaved = false;
        }
        if (grouped && !commitTransaction()) {
            // None of the group reached the file: the mirror is read again to match it.
            allSaved = false;
            // Cuts the result back to its length before this group: with 100 records deleted
            // earlier and 40 in this group, it goes from 140 to 100. `next` has moved on, so the
            // group is not tried again.
            deleted.resize(groupStart);
            initList();
        }
    }
    return deleted;
}

// The first pass may meet an outdated index, the second uses one just built. If the row at
// position 3 was edited from 111 to 222, a search for 111 lands on 3, sees another number,
// rebuilds, and then finds no entry or a different row that does carry 111.
std::optional<std::size_t> CIDataManager::find(CIList& list, Index& index, const std::string& number) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!index.valid) {
            index.first.clear();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i]) index.first.try_emplace(field(*list[i], "PhoneNumber"), i);
            index.valid = true;
        }
        auto it = index.first.find(number);
        if (it == index.first.end()) return std::nullopt;
        // A screen may have edited a row in place since the index was built: trust it only
        // while the row still carries the number.
        if (it->second < list.size() && list[it->second] && field(*list[it->second], "PhoneNumber") == number)
            return it->second;
        index.valid = false;
    }
    return std::nullopt;
}

// Address book and yellow page entries are only replaced as a whole together with their index, so
// a range check is enough and no rebuild is needed as in find().
std::optional<std::size_t> CIDataManager::findEntry(const std::vector<Entry>& entries,
                                                    const std::unordered_map<std::string, std::size_t>& index,
                                                    const std::string& number) {
    auto it = index.find(number);
    if (it == index.end() || it->second >= entries.size()) return std::nullopt;
    return it->second;
}

// Returns a copy of the row, which the caller can go on using after the lock is released and the
// mirror has changed.
std::optional<fnd::Dictionary> CIDataManager::contactOfBlackList(const std::string& number) {
    std::lock_guard g(lock_);
    auto i = find(black_, blackIndex_, number);
    return i ? std::optional<fnd::Dictionary>(*black_[*i]) : std::nullopt;
}

std::optional<fnd::Dictionary> CIDataManager::contactOfWhiteList(const std::string& number) {
    std::lock_guard g(lock_);
    auto i = find(white_, whiteIndex_, number);
    return i ? std::optional<fnd::Dictionary>(*white_[*i]) : std::nullopt;
}

std::optional<fnd::Dictionary> CIDataManager::contactOfAdressBook(const std::string& number) {
    std::lock_guard g(lock_);
    auto i = findEntry(addressBook_, addressBookIndex_, number);
    if (!i) return std::nullopt;
    return fnd::Dictionary{{"PhoneNumber", fnd::Value(addressBook_[*i].number)}, {"Name", fnd::Value(addressBook_[*i].name)}};
}

// The keys here are NUMBER and NAME, not the PhoneNumber and Name that contactOfAdressBook gives,
// so callers cannot treat the two results alike.
std::optional<fnd::Dictionary> CIDataManager::contactOfYellowPage(const std::string& number) {
    std::lock_guard g(lock_);
    auto i = findEntry(yellowPage_, yellowPageIndex_, number);
    if (!i) return std::nullopt;
    return fnd::Dictionary{{"NUMBER", fnd::Value(yellowPage_[*i].number)}, {"NAME", fnd::Value(yellowPage_[*i].name)}};
}

bool CIDataManager::isOnBlackList(const std::string& number) {
    std::lock_guard g(lock_);
    return find(black_, blackIndex_, number).has_value();
}

bool CIDataManager::isOnWhiteList(const std::string& number) {
    std::lock_guard g(lock_);
    return find(white_, whiteIndex_, number).has_value();
}

// Entries are stored as SysUtils::PhoneNumberFormat returns them, and the match is exact, so the
// number has to be given in that form.
bool CIDataManager::isInAddressBook(const std::string& number) {
    std::lock_guard g(lock_);
    return addressBookIndex_.count(number) != 0;
}

// Leads to the mirror itself, not to a copy. The pointer outlives a reload, but the rows behind it
// are replaced by it. Another type gives null.
CIList* CIDataManager::list(int type) {
    switch (type) {
    case kCIListTypeBlack: return &black_;
    case kCIListTypeWhite: return &white_;
    case kCIListTypeHistory: return &history_;
    default: return nullptr;
    }
}

int CIDataManager::countField(const CIList& list, const char* key, const char* value) {
    std::lock_guard g(lock_);
    int n = 0;
    // A row without the key counts as holding an empty string, so it does not match a value that
    // has text.
    for (const auto& r : list)
        if (r && field(*r, key) == value) ++n;
    return n;
}

int CIDataManager::timesOfCIAllHistoryList() {
    std::lock_guard g(lock_);
    return int(history_.size());
}

int CIDataManager::numberOfTotalUnreadHistoryItems() {
    std::lock_guard g(lock_);
    // Asks the file and not the mirror, because markReadHistoryItem writes HasRead only there.
    auto rows = getArrayResultsWithQuery("SELECT COUNT(*) AS N FROM CIHistoryList WHERE HasRead = ?", {fnd::Value("NO")});
    return rows.empty() ? 0 : std::atoi(field(rows[0], "N").c_str());
}

int CIDataManager::timesOfCIBlackHistroyList() { return countField(history_, "InterceptType", kCIInterceptBlackList); }
int CIDataManager::timesOfCIContactsList() { return countField(history_, "InterceptType", kCIInterceptContact); }
int CIDataManager::timesOfCIStrangerList() { return countField(history_, "InterceptType", kCIInterceptStranger); }

int CIDataManager::numberOfCIBalckList() {
    std::lock_guard g(lock_);
    return int(black_.size());
}

int CIDataManager::numberOfCIWhiteList() {
    std::lock_guard g(lock_);
    return int(white_.size());
}

int CIDataManager::numberOfBlackListFromContact() { return countField(black_, "JoinWay", kCIJoinWayContact); }
int CIDataManager::numberOfBlackListFromHandWork() { return countField(black_, "JoinWay", kCIJoinWayHandWork); }
int CIDataManager::numberOfWhiteListFromContact() { return countField(white_, "JoinWay", kCIJoinWayContact); }
int CIDataManager::numberOfWhiteListFromHandWork() { return countField(white_, "JoinWay", kCIJoinWayHandWork); }

void CIDataManager::_readAddressBook() {
    std::lock_guard g(lock_);
    // Cleared before a book is opened, so that without one the lookups find nobody instead of
    // outdated entries.
    addressBook_.clear();
    addressBookIndex_.clear();
    auto book = dev::AddressBook::create();
    if (!book) return;
    for (const auto& person : book->allPeople()) {
        // Family name first and no spaces: last name "Li" and first name "Wei" give "LiWei".
        std::string name = person.lastName + person.middleName + person.firstName;
        for (const auto& phone : person.phones.entries()) {
            std::string number = SysUtils::PhoneNumberFormat(phone.value);
            // Without this, entries that format to nothing would share the empty key, and a call
            // without a number would count as a contact.
            if (number.empty()) continue;
            // The index comes before the push: size() is then the position the entry will get, and
            // `number` has not been moved from yet. A number shared by two people keeps the first
            // one's name.
            addressBookIndex_.try_emplace(number, addressBook_.size());
            addressBook_.push_back({std::move(number), name});
        }
    }
}

void CIDataManager::_readYellowPage() {
    std::lock_guard g(lock_);
    yellowPage_.clear();
    yellowPageIndex_.clear();
    // The order matters: a number found in several of these files keeps the name from the first,
    // as try_emplace does not replace it.
    for (const char* name : {"piao", "finance", "life", "operator", "hotel"}) {
        for (auto& entry : YellowPageFile::read(name)) {
            yellowPageIndex_.try_emplace(entry.number, yellowPage_.size());
            yellowPage_.push_back({std::move(entry.number), std::move(entry.name)});
        }
    }
}
