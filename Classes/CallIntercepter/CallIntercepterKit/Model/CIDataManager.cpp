#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"

#include "AppShell/SysUtils.h"
#include "CallIntercepter/YellowPageFile.h"
#include "Device/AddressBook.h"
#include "Foundation/Sandbox.h"

namespace {
const std::string& field(const fnd::Dictionary& row, const char* key) {
    static const std::string empty;
    auto it = row.find(key);
    return it != row.end() && it->second.isString() ? it->second.asString() : empty;
}
}  // namespace

CIDataManager& CIDataManager::shareCallIntercepterData() {
    static CIDataManager* shared = [] {
        auto* s = new CIDataManager;
        fnd::Sandbox::addResetHook([s] {
            std::lock_guard g(s->lock_);
            s->stop();
        });
        return s;
    }();
    std::lock_guard g(shared->lock_);
    if (!shared->started_) shared->start();
    return *shared;
}

CIDataManager::CIDataManager() = default;
CIDataManager::~CIDataManager() = default;

std::string CIDataManager::getDataBaseFilePath() const {
    return fnd::Sandbox::library() + "/CallIntercepter/CallIntercepter.sqlite";
}

void CIDataManager::start() {
    started_ = true;
    init();
    initList();
    _readAddressBook();
    _readYellowPage();
    watchedBook_ = dev::AddressBook::create();
    if (watchedBook_)
        watchedBook_->registerExternalChangeCallback([] { CIDataManager::shareCallIntercepterData()._readAddressBook(); });
}

void CIDataManager::stop() {
    started_ = false;
    watchedBook_.reset();
    close();
    black_.clear();
    white_.clear();
    history_.clear();
    blackIndex_ = {};
    whiteIndex_ = {};
    addressBook_.clear();
    yellowPage_.clear();
    addressBookIndex_.clear();
    yellowPageIndex_.clear();
}

void CIDataManager::initList() {
    std::lock_guard g(lock_);
    auto load = [this](const char* sql) -> std::optional<CIList> {
        auto rows = rowsWithQuery(sql);
        if (!rows) return std::nullopt;
        CIList out;
        for (auto& row : *rows) out.push_back(std::make_shared<fnd::Dictionary>(std::move(row)));
        return out;
    };
    // A list that cannot be read from an open file (locked by another connection) keeps its
    // mirror: an empty list would let every blocked number ring through. Without a file the
    // lists are empty.
    auto reload = [&](CIList& list, const char* sql) {
        if (auto l = load(sql)) list = std::move(*l);
        else if (!isOpen()) list.clear();
    };
    reload(black_, "SELECT * FROM BlackAndWhiteList WHERE CIListType = 100");
    reload(white_, "SELECT * FROM BlackAndWhiteList WHERE CIListType = 200");
    reload(history_, "SELECT * FROM CIHistoryList ORDER BY InterceptDate DESC");
    blackIndex_.valid = whiteIndex_.valid = false;
}

void CIDataManager::addContatct(const CIRow& row, int type) {
    if (!row) return;
    std::lock_guard g(lock_);
    if (type == kCIListTypeHistory) {
        history_.push_front(row);
        insertTable("CIHistoryList", *row);
    } else if (type == kCIListTypeBlack || type == kCIListTypeWhite) {
        (*row)["CIListType"] = fnd::Value(type);
        CIList& list = type == kCIListTypeBlack ? black_ : white_;
        Index& index = type == kCIListTypeBlack ? blackIndex_ : whiteIndex_;
        list.push_back(row);
        if (index.valid) index.first.try_emplace(field(*row, "PhoneNumber"), list.size() - 1);
        insertTable("BlackAndWhiteList", *row);
    }
}

void CIDataManager::markReadHistoryItem(const fnd::Dictionary& row) {
    std::lock_guard g(lock_);
    updateTable("CIHistoryList", {{"HasRead", fnd::Value("YES")}}, "PhoneNumber = ? AND InterceptDate = ?",
                {fnd::Value(field(row, "PhoneNumber")), fnd::Value(field(row, "InterceptDate"))});
}

void CIDataManager::updateContact(const fnd::Dictionary& row, int fromType, int toType) {
    std::lock_guard g(lock_);
    if (fromType == kCIListTypeBlack || fromType == kCIListTypeWhite) {
        fnd::Dictionary copy = row;
        copy["CIListType"] = fnd::Value(toType);
        updateTable("BlackAndWhiteList", copy, "PhoneNumber = ?", {fnd::Value(field(row, "PhoneNumber"))});
    }
    initList();
}

void CIDataManager::removeContact(const fnd::Dictionary& given, int type) {
    std::lock_guard g(lock_);
    // Callers often pass a mirror row itself, which the mirror update below frees.
    const fnd::Dictionary row = given;
    auto dropEqual = [&row](CIList& list) {
        std::erase_if(list, [&row](const CIRow& r) { return r && *r == row; });
    };
    if (type == kCIListTypeHistory) {
        dropEqual(history_);
        deleteFromTable("CIHistoryList", "PhoneNumber = ? AND InterceptDate = ?",
                        {fnd::Value(field(row, "PhoneNumber")), fnd::Value(field(row, "InterceptDate"))});
    } else if (type == kCIListTypeBlack || type == kCIListTypeWhite) {
        dropEqual(type == kCIListTypeBlack ? black_ : white_);
        (type == kCIListTypeBlack ? blackIndex_ : whiteIndex_).valid = false;
        deleteFromTable("BlackAndWhiteList", "PhoneNumber = ?", {fnd::Value(field(row, "PhoneNumber"))});
    }
}

void CIDataManager::removeContactWithArray(const std::vector<fnd::Dictionary>& rows, int type) {
    std::lock_guard g(lock_);
    for (const auto& r : rows) removeContact(r, type);
}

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

std::optional<std::size_t> CIDataManager::findEntry(const std::vector<Entry>& entries,
                                                    const std::unordered_map<std::string, std::size_t>& index,
                                                    const std::string& number) {
    auto it = index.find(number);
    if (it == index.end() || it->second >= entries.size()) return std::nullopt;
    return it->second;
}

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

bool CIDataManager::isInAddressBook(const std::string& number) {
    std::lock_guard g(lock_);
    return addressBookIndex_.count(number) != 0;
}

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
    addressBook_.clear();
    addressBookIndex_.clear();
    auto book = dev::AddressBook::create();
    if (!book) return;
    for (const auto& person : book->allPeople()) {
        std::string name = person.lastName + person.middleName + person.firstName;
        for (const auto& phone : person.phones.entries()) {
            std::string number = SysUtils::PhoneNumberFormat(phone.value);
            if (number.empty()) continue;
            addressBookIndex_.try_emplace(number, addressBook_.size());
            addressBook_.push_back({std::move(number), name});
        }
    }
}

void CIDataManager::_readYellowPage() {
    std::lock_guard g(lock_);
    yellowPage_.clear();
    yellowPageIndex_.clear();
    for (const char* name : {"piao", "finance", "life", "operator", "hotel"}) {
        for (auto& entry : YellowPageFile::read(name)) {
            yellowPageIndex_.try_emplace(entry.number, yellowPage_.size());
            yellowPage_.push_back({std::move(entry.number), std::move(entry.name)});
        }
    }
}
