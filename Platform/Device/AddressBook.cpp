#include "Device/AddressBook.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <mutex>
#include <type_traits>

#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Value.h"
#include "Store/Sql.h"

namespace dev {

namespace {
// The identifier after one read from the file; the last one has none after it, so it stays (and
// is then found in use).
std::int32_t followingIdentifier(std::int32_t id) { return id < std::numeric_limits<std::int32_t>::max() ? id + 1 : id; }
}  // namespace

// ---- the device's book ------------------------------------------------------------------------

struct AddressBook::Pending {
    std::map<RecordID, std::optional<Person>> changes;  // nullopt: removed
    std::vector<std::string> deletedLabels;
    std::map<int, std::function<void()>> callbacks;
};

namespace {
// The person's texts: plist keys of the earlier book file and column names of the store alike.
constexpr std::pair<const char*, std::string Person::*> kBookTexts[] = {
    {"first", &Person::firstName},     {"middle", &Person::middleName},
    {"last", &Person::lastName},       {"prefix", &Person::prefix},
    {"suffix", &Person::suffix},       {"nickname", &Person::nickname},
    {"organization", &Person::organization}, {"department", &Person::department},
    {"jobTitle", &Person::jobTitle},   {"note", &Person::note},
};

// The multi-value properties, numbered as the store keeps them (multivalues.property).
enum BookProperty : int { kBookPhones = 0, kBookEmails, kBookUrls, kBookDates, kBookAddresses, kBookPropertyCount };
// Their keys in the earlier book file (phones had a key of their own for the next identifier) and
// the store's column of their next identifier.
constexpr const char* kBookPlistKeys[kBookPropertyCount] = {"phones", "emails", "urls", "dates", "addresses"};
constexpr const char* kBookPlistNextKeys[kBookPropertyCount] = {"nextPhoneId", "emails.next", "urls.next", "dates.next",
                                                                "addresses.next"};
constexpr const char* kBookNextColumns[kBookPropertyCount] = {"phonesNext", "emailsNext", "urlsNext", "datesNext",
                                                              "addressesNext"};

constexpr const char* kBookSchema =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS people (id INTEGER PRIMARY KEY, first TEXT, middle TEXT, last TEXT, prefix TEXT,"
    " suffix TEXT, nickname TEXT, organization TEXT, department TEXT, jobTitle TEXT, note TEXT, modified REAL,"
    " phonesNext INTEGER, emailsNext INTEGER, urlsNext INTEGER, datesNext INTEGER, addressesNext INTEGER);"
    // A value's place in its list is its position; an address value's parts are rows of their own.
    "CREATE TABLE IF NOT EXISTS multivalues (person INTEGER NOT NULL, property INTEGER NOT NULL,"
    " position INTEGER NOT NULL, identifier INTEGER NOT NULL, label TEXT NOT NULL, value,"
    " PRIMARY KEY (person, property, position)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS address_parts (person INTEGER NOT NULL, position INTEGER NOT NULL, key TEXT NOT NULL,"
    " value TEXT NOT NULL, PRIMARY KEY (person, position, key)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS labels (position INTEGER PRIMARY KEY, label TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value);";

// "first, middle, ..., note" and the people statements built from it, once.
const std::string& bookTextColumns() {
    static const std::string columns = [] {
        std::string out;
        for (const auto& [column, field] : kBookTexts) out += (out.empty() ? "" : ", ") + std::string(column);
        return out;
    }();
    return columns;
}

const std::string& bookInsertPerson() {
    static const std::string sql = [] {
        std::string sql = "INSERT OR REPLACE INTO people (id, modified";
        for (const char* c : kBookNextColumns) sql += ", " + std::string(c);
        sql += ", " + bookTextColumns() + ") VALUES (?, ?";
        for (std::size_t i = 0; i < kBookPropertyCount + std::size(kBookTexts); ++i) sql += ", ?";
        return sql + ")";
    }();
    return sql;
}

const std::string& bookSelectPeople() {
    static const std::string sql = [] {
        std::string sql = "SELECT id, modified";
        for (const char* c : kBookNextColumns) sql += ", " + std::string(c);
        return sql + ", " + bookTextColumns() + " FROM people";
    }();
    return sql;
}

constexpr int kBookFirstTextColumn = 2 + kBookPropertyCount;
}  // namespace

// Reads and writes people: rows of the store, and the dictionaries of the earlier book file.
struct AddressBookCodec {
    template <class P, class F>
    static void eachMultiValue(P& p, F&& f) {
        f(kBookPhones, p.phones);
        f(kBookEmails, p.emails);
        f(kBookUrls, p.urls);
        f(kBookDates, p.dates);
        f(kBookAddresses, p.addresses);
    }

    // A stored value of a kind it cannot be is dropped: the file may have been edited by hand.
    static std::optional<std::string> plistValue(const fnd::Value& v, std::string*) {
        if (!v.isString()) return std::nullopt;
        return v.asString();
    }
    static std::optional<fnd::Date> plistValue(const fnd::Value& v, fnd::Date*) {
        if (!v.isNumber()) return std::nullopt;
        return fnd::Date{v.asDouble()};
    }
    static std::optional<AddressValue> plistValue(const fnd::Value& v, AddressValue*) {
        if (!v.isDictionary()) return std::nullopt;
        AddressValue a;
        for (const auto& [k, part] : v.asDictionary())
            if (part.isString()) a[k] = part.asString();
        return a;
    }

    template <class T>
    static void addEntry(BasicMultiValue<T>& mv, MultiValueIdentifier id, std::string label, T value) {
        mv.entries_.push_back({id, std::move(label), std::move(value)});
        mv.nextIdentifier_ = std::max(mv.nextIdentifier_, followingIdentifier(id));
    }

    // A person of the earlier book file; phones were kept whatever their value.
    static std::optional<Person> fromPlist(const fnd::Value& v) {
        if (!v.isDictionary() || !v["id"].isInteger()) return std::nullopt;
        Person p;
        p.recordId = RecordID(v["id"].asInt());
        for (const auto& [key, field] : kBookTexts) p.*field = v[key].asString(std::string());
        eachMultiValue(p, [&](int property, auto& mv) {
            using T = typename std::remove_reference_t<decltype(mv)>::Entry;
            for (const auto& e : v[kBookPlistKeys[property]].asArray()) {
                auto value = plistValue(e["value"], static_cast<decltype(T::value)*>(nullptr));
                if (!value && property == kBookPhones) value = decltype(T::value)();
                if (value) addEntry(mv, MultiValueIdentifier(e["id"].asInt()), e["label"].asString(std::string()), std::move(*value));
            }
            mv.nextIdentifier_ = std::max(mv.nextIdentifier_, MultiValueIdentifier(v[kBookPlistNextKeys[property]].asInt()));
        });
        if (v["modified"].isNumber()) p.modificationDate = fnd::Date{v["modified"].asDouble()};
        return p;
    }

    static bool bindValue(store::sql::Statement& s, int i, const std::string& v) { return s.bindTextInPlace(i, v); }
    static bool bindValue(store::sql::Statement& s, int i, fnd::Date v) { return s.bindDouble(i, v.secondsSinceReference); }
    static bool bindValue(store::sql::Statement& s, int i, const AddressValue&) { return s.bindNull(i); }

    static std::optional<std::string> columnValue(const store::sql::Statement& s, int i, std::string*) {
        if (s.columnType(i) != store::sql::ColumnType::Text) return std::nullopt;
        return std::string(s.columnText(i));
    }
    static std::optional<fnd::Date> columnValue(const store::sql::Statement& s, int i, fnd::Date*) {
        const auto type = s.columnType(i);
        if (type != store::sql::ColumnType::Real && type != store::sql::ColumnType::Integer) return std::nullopt;
        return fnd::Date{s.columnDouble(i)};
    }
    static std::optional<AddressValue> columnValue(const store::sql::Statement&, int, AddressValue*) { return AddressValue(); }

    // The statements a save writes rows with, taken from the cache once for the whole save and
    // reset after each row: a save of a restore writes several rows for each of thousands of people.
    struct Inserts {
        store::sql::StatementCache::Handle person, value, part;
        Inserts(store::sql::Connection& db, store::sql::StatementCache& cache)
            : person(cache.get(db, bookInsertPerson())),
              value(cache.get(db, "INSERT INTO multivalues (person, property, position, identifier, label, value)"
                                  " VALUES (?, ?, ?, ?, ?, ?)")),
              part(cache.get(db, "INSERT INTO address_parts (person, position, key, value) VALUES (?, ?, ?, ?)")) {}
        explicit operator bool() const { return person && value && part; }
    };

    // Runs a statement whose parameters were all bound and makes it ready for the next row.
    static bool runAndReset(store::sql::Statement& s, bool bound) {
        const bool ok = bound && s.run();
        s.reset();
        return ok;
    }

    // Writes the person's rows; `fresh`: the store holds no rows of the person yet. The texts are
    // bound in place: they outlive the row's run, and every parameter is bound again for each row.
    static bool write(store::sql::Connection& db, store::sql::StatementCache& cache, Inserts& with, const Person& p,
                      bool fresh) {
        if (!fresh && !erase(db, cache, p.recordId)) return false;
        {
            store::sql::Statement& s = *with.person;
            bool ok = s.bindInt(1, p.recordId) &&
                      (p.modificationDate ? s.bindDouble(2, p.modificationDate->secondsSinceReference) : s.bindNull(2));
            int column = 3;
            eachMultiValue(p, [&](int, const auto& mv) { ok = ok && s.bindInt(column++, mv.nextIdentifier_); });
            for (const auto& [name, field] : kBookTexts) ok = ok && s.bindTextInPlace(column++, p.*field);
            if (!runAndReset(s, ok)) return false;
        }
        bool ok = true;
        store::sql::Statement& v = *with.value;
        eachMultiValue(p, [&](int property, const auto& mv) {
            for (std::size_t i = 0; ok && i < mv.entries_.size(); ++i) {
                const auto& e = mv.entries_[i];
                ok = runAndReset(v, v.bindInt(1, p.recordId) && v.bindInt(2, property) && v.bindInt(3, std::int64_t(i)) &&
                                        v.bindInt(4, e.identifier) && v.bindTextInPlace(5, e.label) &&
                                        bindValue(v, 6, e.value));
            }
        });
        store::sql::Statement& a = *with.part;
        for (std::size_t i = 0; ok && i < p.addresses.entries_.size(); ++i)
            for (const auto& [key, part] : p.addresses.entries_[i].value)
                ok = ok && runAndReset(a, a.bindInt(1, p.recordId) && a.bindInt(2, std::int64_t(i)) &&
                                              a.bindTextInPlace(3, key) && a.bindTextInPlace(4, part));
        return ok;
    }

    static bool erase(store::sql::Connection& db, store::sql::StatementCache& cache, RecordID id) {
        for (const char* sql : {"DELETE FROM people WHERE id = ?", "DELETE FROM multivalues WHERE person = ?",
                                "DELETE FROM address_parts WHERE person = ?"}) {
            auto h = cache.get(db, sql);
            if (!h || !h->bindInt(1, id) || !h->run()) return false;
        }
        return true;
    }

    // Every person of the store by record id; false when the store cannot be read.
    static bool readAll(store::sql::Connection& db, std::map<RecordID, Person>& people) {
        auto rows = db.prepare(bookSelectPeople());
        bool ok = rows && rows.forEachRow([&](store::sql::Statement& s) {
            const std::int64_t id = s.columnInt(0);
            if (id <= 0 || id > std::numeric_limits<RecordID>::max()) return;
            Person p;
            p.recordId = RecordID(id);
            if (!s.isNull(1)) p.modificationDate = fnd::Date{s.columnDouble(1)};
            int column = 2;
            eachMultiValue(p, [&](int, auto& mv) { mv.nextIdentifier_ = MultiValueIdentifier(s.columnInt(column++)); });
            column = kBookFirstTextColumn;
            for (const auto& [name, field] : kBookTexts) p.*field = std::string(s.columnText(column++));
            people[p.recordId] = std::move(p);
        });
        // Where each stored address position landed in its list (values of a wrong kind are dropped).
        std::map<std::pair<RecordID, std::int64_t>, std::size_t> addressAt;
        auto values = db.prepare("SELECT person, property, position, identifier, label, value FROM multivalues"
                                 " ORDER BY person, property, position");
        ok = ok && values && values.forEachRow([&](store::sql::Statement& s) {
            const auto found = people.find(RecordID(s.columnInt(0)));
            if (found == people.end() || s.columnInt(0) != found->first) return;
            const std::int64_t property = s.columnInt(1);
            eachMultiValue(found->second, [&](int kind, auto& mv) {
                if (kind != property) return;
                using T = typename std::remove_reference_t<decltype(mv)>::Entry;
                auto value = columnValue(s, 5, static_cast<decltype(T::value)*>(nullptr));
                if (!value) return;
                if (kind == kBookAddresses) addressAt[{found->first, s.columnInt(2)}] = mv.entries_.size();
                addEntry(mv, MultiValueIdentifier(s.columnInt(3)), std::string(s.columnText(4)), std::move(*value));
            });
        });
        auto parts = db.prepare("SELECT person, position, key, value FROM address_parts");
        ok = ok && parts && parts.forEachRow([&](store::sql::Statement& s) {
            const auto at = addressAt.find({RecordID(s.columnInt(0)), s.columnInt(1)});
            if (at == addressAt.end() || s.columnInt(0) != at->first.first) return;
            people[at->first.first].addresses.entries_[at->second].value[std::string(s.columnText(2))] =
                std::string(s.columnText(3));
        });
        return ok;
    }
};

namespace {
const std::vector<std::string>& builtinLabels() {
    static const std::vector<std::string> labels{kPersonPhoneMobileLabel, kPersonPhoneIPhoneLabel, kHomeLabel,
                                                 kWorkLabel,              kPersonPhoneMainLabel,   kOtherLabel};
    return labels;
}
bool isBuiltin(const std::string& label) {
    const auto& b = builtinLabels();
    return std::find(b.begin(), b.end(), label) != b.end();
}
}  // namespace

struct AddressBookStore {
    std::recursive_mutex lock;
    bool loaded = false;
    store::sql::Connection db;
    store::sql::StatementCache statements;
    std::map<RecordID, Person> people;
    std::vector<std::string> labels;  // custom labels in use
    RecordID nextRecordId = 1;
    AuthorizationStatus status = AuthorizationStatus::Authorized;
    bool answer = true;
    bool failSaves = false;
    int nextToken = 1;
    std::vector<std::weak_ptr<AddressBook::Pending>> handles;

    static AddressBookStore& shared() {
        static AddressBookStore* s = [] {
            auto* st = new AddressBookStore;
            fnd::Sandbox::addResetHook([st] {
                std::lock_guard g(st->lock);
                st->close();
                st->status = AuthorizationStatus::Authorized;
                st->answer = true;
                st->failSaves = false;
            });
            return st;
        }();
        return *s;
    }

    void close() {
        loaded = false;
        statements.clear();
        db.close();
        people.clear();
        labels.clear();
        nextRecordId = 1;
    }

    // Opens the store and reads it once; false when it cannot be used (the book is then empty and
    // saves fail).
    bool load() {
        if (loaded) return db.isOpen();
        loaded = true;
        const std::string path = AddressBook::storePath();
        fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
        if (!db.open(path, store::sql::OpenMode::Create) || !db.exec(kBookSchema) || !importLegacyBook() ||
            !readAll()) {
            close();
            loaded = true;
            return false;
        }
        return true;
    }

    bool readAll() {
        if (!AddressBookCodec::readAll(db, people)) return false;
        for (const auto& [id, p] : people) nextRecordId = std::max(nextRecordId, followingIdentifier(id));
        auto ls = db.prepare("SELECT label FROM labels ORDER BY position");
        auto next = db.prepare("SELECT value FROM settings WHERE key = 'nextRecordId'");
        return ls && ls.forEachRow([&](store::sql::Statement& s) { labels.emplace_back(s.columnText(0)); }) && next &&
               next.forEachRow([&](store::sql::Statement& s) {
                   const std::int64_t stored = s.columnInt(0);
                   if (stored > nextRecordId && stored <= std::numeric_limits<RecordID>::max()) nextRecordId = RecordID(stored);
               });
    }

    bool writeLabels(const std::vector<std::string>& list) {
        if (!db.exec("DELETE FROM labels")) return false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto h = statements.get(db, "INSERT INTO labels (position, label) VALUES (?, ?)");
            if (!h || !h->bindInt(1, std::int64_t(i)) || !h->bindText(2, list[i]) || !h->run()) return false;
        }
        return true;
    }

    bool writeNextRecordId() {
        auto h = statements.get(db, "INSERT OR REPLACE INTO settings (key, value) VALUES ('nextRecordId', ?)");
        return h && h->bindInt(1, nextRecordId) && h->run();
    }

    // The earlier book file, when there is one, becomes the store's contents. The store notes in
    // the same transaction which file it took in (its length and an FNV-1a digest of its bytes),
    // and the file is removed only once that is committed: a file a kill or a failed removal left
    // behind is known by the note and removed, never taken in again over what was added since. One
    // that is there but cannot be read now keeps the book closed: taken in at a later launch, it
    // would replace whatever had been added to the store meanwhile.
    bool importLegacyBook() {
        const std::string legacy = AddressBook::legacyStorePath();
        if (!fnd::FileManager::fileExists(legacy)) return true;
        int error = 0;
        const std::optional<fnd::Data> bytes = fnd::FileManager::readFile(legacy, 64u << 20, &error);
        if (!bytes && fnd::FileManager::cannotReadNow(error)) return false;
        if (bytes && legacyBookTakenIn(*bytes)) {
            fnd::FileManager::removeItem(legacy);
            return true;
        }
        const std::optional<fnd::Value> book = bytes ? fnd::plist::parse(*bytes) : std::nullopt;
        if (!book || !book->isDictionary()) return true;
        std::map<RecordID, Person> found;
        RecordID next = 1;
        for (const auto& pv : (*book)["people"].asArray())
            if (auto p = AddressBookCodec::fromPlist(pv); p && p->recordId > 0) {
                next = std::max(next, followingIdentifier(p->recordId));
                found[p->recordId] = std::move(*p);
            }
        std::vector<std::string> list;
        for (const auto& l : (*book)["labels"].asArray())
            if (l.isString()) list.push_back(l.asString());
        nextRecordId = std::max(next, RecordID((*book)["nextRecordId"].asInt()));

        store::sql::Transaction tx(db);
        bool ok = tx && db.exec("DELETE FROM people; DELETE FROM multivalues; DELETE FROM address_parts;") &&
                  writeLabels(list) && writeNextRecordId();
        AddressBookCodec::Inserts inserts(db, statements);
        ok = ok && inserts;
        for (const auto& [id, p] : found) ok = ok && AddressBookCodec::write(db, statements, inserts, p, true);
        auto note = statements.get(db, "INSERT OR REPLACE INTO settings (key, value) VALUES ('legacyBookTakenIn', ?)");
        ok = ok && note && note->bindText(1, legacyBookMark(*bytes)) && note->run();
        if (!ok || !tx.commit()) return false;
        fnd::FileManager::removeItem(legacy);
        return true;
    }

    static std::string legacyBookMark(const fnd::Data& bytes) {
        std::uint64_t h = 14695981039346656037ull;
        for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
        return std::to_string(bytes.size()) + ":" + digest;
    }

    bool legacyBookTakenIn(const fnd::Data& bytes) {
        bool taken = false;
        auto q = db.prepare("SELECT value FROM settings WHERE key = 'legacyBookTakenIn'");
        const std::string mark = legacyBookMark(bytes);
        return q && q.forEachRow([&](store::sql::Statement& s) { taken = taken || s.columnText(0) == mark; }) && taken;
    }

    // Writes the changes in one transaction and then takes them in; false (nothing kept) when the
    // store cannot keep them.
    bool commit(std::map<RecordID, std::optional<Person>>& changes, const std::vector<std::string>& deletedLabels) {
        if (!db.isOpen()) return false;
        const fnd::Date now = fnd::Clock::now();
        std::vector<std::string> list = labels;
        store::sql::Transaction tx(db);
        AddressBookCodec::Inserts inserts(db, statements);
        bool ok = tx && inserts;
        for (auto& [id, change] : changes) {
            if (!ok) break;
            if (!change) {
                ok = AddressBookCodec::erase(db, statements, id);
                continue;
            }
            change->modificationDate = now;
            for (const auto& e : change->phones.entries())
                if (!e.label.empty() && !isBuiltin(e.label) && std::find(list.begin(), list.end(), e.label) == list.end())
                    list.push_back(e.label);
            ok = AddressBookCodec::write(db, statements, inserts, *change, !people.count(id));
        }
        for (const auto& l : deletedLabels) std::erase(list, l);
        ok = ok && (list == labels || writeLabels(list)) && writeNextRecordId();
        if (!ok || !tx.commit()) return false;
        for (auto& [id, change] : changes) {
            if (change) people[id] = std::move(*change);
            else people.erase(id);
        }
        labels = std::move(list);
        return true;
    }
};

std::string AddressBook::storePath() { return fnd::Sandbox::root() + "/Device/AddressBook.sqlite"; }

std::string AddressBook::legacyStorePath() { return fnd::Sandbox::root() + "/Device/AddressBook.plist"; }

std::shared_ptr<AddressBook> AddressBook::create() {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    if (st.status != AuthorizationStatus::Authorized) return nullptr;
    std::shared_ptr<AddressBook> book(new AddressBook);
    book->pending_ = std::make_shared<Pending>();
    st.handles.erase(std::remove_if(st.handles.begin(), st.handles.end(), [](auto& w) { return w.expired(); }),
                     st.handles.end());
    st.handles.push_back(book->pending_);
    return book;
}

AddressBook::~AddressBook() = default;

AuthorizationStatus AddressBook::authorizationStatus() {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    return st.status;
}

void AddressBook::requestAccess(const std::function<void(bool)>& completion) {
    auto& st = AddressBookStore::shared();
    bool granted;
    {
        std::lock_guard g(st.lock);
        if (st.status == AuthorizationStatus::NotDetermined)
            st.status = st.answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        granted = st.status == AuthorizationStatus::Authorized;
    }
    if (completion) completion(granted);
}

void AddressBook::setAuthorizationStatus(AuthorizationStatus status) {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.status = status;
}

void AddressBook::setSaveFailure(bool fail) {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.failSaves = fail;
}

void AddressBook::setAccessRequestAnswer(bool grant) {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.answer = grant;
}

std::vector<Person> AddressBook::allPeople() const {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.load();
    std::map<RecordID, Person> view = st.people;
    for (const auto& [id, change] : pending_->changes) {
        if (change) view[id] = *change;
        else view.erase(id);
    }
    std::vector<Person> out;
    out.reserve(view.size());
    for (auto& [id, p] : view) out.push_back(std::move(p));
    return out;
}

std::optional<Person> AddressBook::personWithRecordId(RecordID id) const {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.load();
    if (auto it = pending_->changes.find(id); it != pending_->changes.end()) return it->second;
    if (auto it = st.people.find(id); it != st.people.end()) return it->second;
    return std::nullopt;
}

std::size_t AddressBook::personCount() const { return allPeople().size(); }

RecordID AddressBook::addPerson(Person person) {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.load();
    // As with phone identifiers: the last record id is given once, and none held by a stored or
    // pending person is given again.
    const RecordID id = st.nextRecordId;
    if (id <= 0 || st.people.count(id) || pending_->changes.count(id)) return kRecordInvalidID;
    person.recordId = id;
    st.nextRecordId = id < std::numeric_limits<RecordID>::max() ? id + 1 : kRecordInvalidID;
    pending_->changes[id] = std::move(person);
    return id;
}

bool AddressBook::removePerson(RecordID id) {
    if (!personWithRecordId(id)) return false;
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    pending_->changes[id] = std::nullopt;
    return true;
}

bool AddressBook::updatePerson(const Person& person) {
    if (!personWithRecordId(person.recordId)) return false;
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    pending_->changes[person.recordId] = person;
    return true;
}

bool AddressBook::setPhones(RecordID id, const MultiValue& phones) {
    auto p = personWithRecordId(id);
    if (!p) return false;
    p->phones = phones;
    return updatePerson(*p);
}

bool AddressBook::hasUnsavedChanges() const {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    return !pending_->changes.empty() || !pending_->deletedLabels.empty();
}

bool AddressBook::save() {
    auto& st = AddressBookStore::shared();
    std::vector<std::function<void()>> toCall;
    {
        std::lock_guard g(st.lock);
        st.load();
        if (pending_->changes.empty() && pending_->deletedLabels.empty()) return true;
        if (st.failSaves) {
            pending_->changes.clear();
            pending_->deletedLabels.clear();
            return false;
        }
        const bool kept = st.commit(pending_->changes, pending_->deletedLabels);
        pending_->changes.clear();
        pending_->deletedLabels.clear();
        if (!kept) return false;
        for (auto& w : st.handles)
            if (auto h = w.lock(); h && h != pending_)
                for (auto& [t, cb] : h->callbacks) toCall.push_back(cb);
    }
    for (auto& cb : toCall) cb();
    return true;
}

void AddressBook::revert() {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    pending_->changes.clear();
    pending_->deletedLabels.clear();
}

std::vector<std::string> AddressBook::copyAllLabelsForPhoneProperty() const {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.load();
    std::vector<std::string> out = builtinLabels();
    for (const auto& l : st.labels)
        if (std::find(pending_->deletedLabels.begin(), pending_->deletedLabels.end(), l) == pending_->deletedLabels.end())
            out.push_back(l);
    return out;
}

bool AddressBook::deleteLabel(const std::string& label) {
    if (isBuiltin(label)) return false;
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    st.load();
    if (std::find(st.labels.begin(), st.labels.end(), label) == st.labels.end()) return false;
    pending_->deletedLabels.push_back(label);
    return true;
}

int AddressBook::registerExternalChangeCallback(std::function<void()> callback) {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    int token = st.nextToken++;
    pending_->callbacks[token] = std::move(callback);
    return token;
}

void AddressBook::unregisterExternalChangeCallback(int token) {
    auto& st = AddressBookStore::shared();
    std::lock_guard g(st.lock);
    pending_->callbacks.erase(token);
}

}  // namespace dev
