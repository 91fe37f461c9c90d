#include "Device/AddressBook.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Value.h"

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

struct AddressBookCodec {
    template <class T, class Encode>
    static void encodeList(fnd::Dictionary& d, const char* key, const BasicMultiValue<T>& mv, Encode encode) {
        if (mv.entries_.empty() && mv.nextIdentifier_ == 0) return;
        fnd::Array list;
        for (const auto& e : mv.entries_) {
            fnd::Dictionary ed;
            ed["id"] = fnd::Value(e.identifier);
            ed["label"] = fnd::Value(e.label);
            ed["value"] = encode(e.value);
            list.push_back(fnd::Value(std::move(ed)));
        }
        d[key] = fnd::Value(std::move(list));
        d[std::string(key) + ".next"] = fnd::Value(mv.nextIdentifier_);
    }

    // Entries whose value is not of the kind are dropped: the file may have been edited by hand.
    template <class T, class Decode>
    static void decodeList(const fnd::Value& v, const char* key, BasicMultiValue<T>& mv, Decode decode) {
        for (const auto& e : v[key].asArray()) {
            std::optional<T> value = decode(e["value"]);
            if (!value) continue;
            auto id = MultiValueIdentifier(e["id"].asInt());
            mv.entries_.push_back({id, e["label"].asString(std::string()), std::move(*value)});
            mv.nextIdentifier_ = std::max(mv.nextIdentifier_, followingIdentifier(id));
        }
        mv.nextIdentifier_ = std::max(mv.nextIdentifier_, MultiValueIdentifier(v[std::string(key) + ".next"].asInt()));
    }

    static std::optional<std::string> text(const fnd::Value& v) {
        if (!v.isString()) return std::nullopt;
        return v.asString();
    }

    // The person's texts under their plist keys; absent when empty.
    static constexpr std::pair<const char*, std::string Person::*> kTexts[] = {
        {"prefix", &Person::prefix},           {"suffix", &Person::suffix},         {"nickname", &Person::nickname},
        {"organization", &Person::organization}, {"department", &Person::department}, {"jobTitle", &Person::jobTitle},
        {"note", &Person::note},
    };

    static fnd::Value encode(const Person& p) {
        fnd::Dictionary d;
        d["id"] = fnd::Value(p.recordId);
        d["first"] = fnd::Value(p.firstName);
        d["middle"] = fnd::Value(p.middleName);
        d["last"] = fnd::Value(p.lastName);
        for (const auto& [key, field] : kTexts)
            if (!(p.*field).empty()) d[key] = fnd::Value(p.*field);
        fnd::Array phones;
        for (const auto& e : p.phones.entries_) {
            fnd::Dictionary pd;
            pd["id"] = fnd::Value(e.identifier);
            pd["label"] = fnd::Value(e.label);
            pd["value"] = fnd::Value(e.value);
            phones.push_back(fnd::Value(std::move(pd)));
        }
        d["phones"] = fnd::Value(std::move(phones));
        d["nextPhoneId"] = fnd::Value(p.phones.nextIdentifier_);
        auto asText = [](const std::string& s) { return fnd::Value(s); };
        encodeList(d, "emails", p.emails, asText);
        encodeList(d, "urls", p.urls, asText);
        // Seconds since the reference date as a real: the plist date form keeps whole seconds only.
        encodeList(d, "dates", p.dates, [](fnd::Date date) { return fnd::Value(date.secondsSinceReference); });
        encodeList(d, "addresses", p.addresses, [](const AddressValue& a) {
            fnd::Dictionary ad;
            for (const auto& [k, v] : a) ad[k] = fnd::Value(v);
            return fnd::Value(std::move(ad));
        });
        if (p.modificationDate) d["modified"] = fnd::Value(p.modificationDate->secondsSinceReference);
        return fnd::Value(std::move(d));
    }

    static std::optional<Person> decode(const fnd::Value& v) {
        if (!v.isDictionary() || !v["id"].isInteger()) return std::nullopt;
        Person p;
        p.recordId = RecordID(v["id"].asInt());
        p.firstName = v["first"].asString(std::string());
        p.middleName = v["middle"].asString(std::string());
        p.lastName = v["last"].asString(std::string());
        for (const auto& [key, field] : kTexts) p.*field = v[key].asString(std::string());
        for (const auto& e : v["phones"].asArray()) {
            auto id = MultiValueIdentifier(e["id"].asInt());
            p.phones.entries_.push_back({id, e["label"].asString(std::string()), e["value"].asString(std::string())});
            p.phones.nextIdentifier_ = std::max(p.phones.nextIdentifier_, followingIdentifier(id));
        }
        p.phones.nextIdentifier_ = std::max(p.phones.nextIdentifier_, MultiValueIdentifier(v["nextPhoneId"].asInt()));
        decodeList(v, "emails", p.emails, text);
        decodeList(v, "urls", p.urls, text);
        decodeList(v, "dates", p.dates, [](const fnd::Value& dv) -> std::optional<fnd::Date> {
            if (!dv.isNumber()) return std::nullopt;
            return fnd::Date{dv.asDouble()};
        });
        decodeList(v, "addresses", p.addresses, [](const fnd::Value& av) -> std::optional<AddressValue> {
            if (!av.isDictionary()) return std::nullopt;
            AddressValue a;
            for (const auto& [k, part] : av.asDictionary())
                if (part.isString()) a[k] = part.asString();
            return a;
        });
        if (v["modified"].isNumber()) p.modificationDate = fnd::Date{v["modified"].asDouble()};
        return p;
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
                st->loaded = false;
                st->people.clear();
                st->labels.clear();
                st->nextRecordId = 1;
                st->status = AuthorizationStatus::Authorized;
                st->answer = true;
                st->failSaves = false;
            });
            return st;
        }();
        return *s;
    }

    void load() {
        if (loaded) return;
        loaded = true;
        people.clear();
        labels.clear();
        nextRecordId = 1;
        auto v = fnd::plist::readFile(AddressBook::storePath());
        if (!v || !v->isDictionary()) return;
        for (const auto& pv : (*v)["people"].asArray())
            if (auto p = AddressBookCodec::decode(pv); p && p->recordId > 0) {
                nextRecordId = std::max(nextRecordId, followingIdentifier(p->recordId));
                people[p->recordId] = std::move(*p);
            }
        for (const auto& l : (*v)["labels"].asArray())
            if (l.isString()) labels.push_back(l.asString());
        nextRecordId = std::max(nextRecordId, RecordID((*v)["nextRecordId"].asInt()));
    }

    bool write() {
        fnd::Dictionary d;
        fnd::Array ps;
        for (const auto& [id, p] : people) ps.push_back(AddressBookCodec::encode(p));
        d["people"] = fnd::Value(std::move(ps));
        fnd::Array ls;
        for (const auto& l : labels) ls.push_back(fnd::Value(l));
        d["labels"] = fnd::Value(std::move(ls));
        d["nextRecordId"] = fnd::Value(nextRecordId);
        std::string path = AddressBook::storePath();
        fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
        return fnd::plist::writeXmlFile(path, fnd::Value(std::move(d)));
    }
};

std::string AddressBook::storePath() { return fnd::Sandbox::root() + "/Device/AddressBook.plist"; }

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
        const fnd::Date now = fnd::Clock::now();
        for (auto& [id, change] : pending_->changes) {
            if (change) {
                change->modificationDate = now;
                for (const auto& e : change->phones.entries())
                    if (!e.label.empty() && !isBuiltin(e.label) &&
                        std::find(st.labels.begin(), st.labels.end(), e.label) == st.labels.end())
                        st.labels.push_back(e.label);
                st.people[id] = *change;
            } else {
                st.people.erase(id);
            }
        }
        for (const auto& l : pending_->deletedLabels) std::erase(st.labels, l);
        pending_->changes.clear();
        pending_->deletedLabels.clear();
        if (!st.write()) return false;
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
