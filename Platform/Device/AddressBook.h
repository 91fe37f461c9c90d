#pragma once
// The device address book, simulated: people with names, organisation, note and labelled phones,
// e-mail addresses, web addresses, dates and postal addresses, kept in an SQLite file under the
// sandbox, a row a person, so that a save writes only the people it changed. Several handles may
// be open at once; each sees the saved book with its own unsaved changes laid over it, and hears
// when another handle saves.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Value.h"

namespace dev {

using RecordID = std::int32_t;
using MultiValueIdentifier = std::int32_t;
inline constexpr RecordID kRecordInvalidID = -1;
inline constexpr MultiValueIdentifier kMultiValueInvalidIdentifier = -1;

// The phone's built-in phone labels.
inline constexpr const char* kPersonPhoneMobileLabel = "_$!<Mobile>!$_";
inline constexpr const char* kPersonPhoneMainLabel = "_$!<Main>!$_";
inline constexpr const char* kPersonPhoneIPhoneLabel = "iPhone";
inline constexpr const char* kHomeLabel = "_$!<Home>!$_";
inline constexpr const char* kWorkLabel = "_$!<Work>!$_";
inline constexpr const char* kOtherLabel = "_$!<Other>!$_";

// The phone's other labels: phones, dates.
inline constexpr const char* kPersonPhoneWorkFAXLabel = "_$!<WorkFAX>!$_";
inline constexpr const char* kPersonPhoneHomeFAXLabel = "_$!<HomeFAX>!$_";
inline constexpr const char* kPersonPhonePagerLabel = "_$!<Pager>!$_";
inline constexpr const char* kPersonAnniversaryLabel = "_$!<Anniversary>!$_";

// Keys of an address value; a part the person does not have is absent.
inline constexpr const char* kPersonAddressStreetKey = "Street";
inline constexpr const char* kPersonAddressCityKey = "City";
inline constexpr const char* kPersonAddressStateKey = "State";
inline constexpr const char* kPersonAddressZIPKey = "ZIP";
inline constexpr const char* kPersonAddressCountryKey = "Country";
using AddressValue = std::map<std::string, std::string>;

// A list of labelled values; every value keeps an identifier that survives edits of the others.
template <class T>
class BasicMultiValue {
public:
    struct Entry {
        MultiValueIdentifier identifier = kMultiValueInvalidIdentifier;
        std::string label;
        T value;
        bool operator==(const Entry&) const = default;
    };

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::string labelAtIndex(std::size_t i) const { return i < entries_.size() ? entries_[i].label : std::string(); }
    T valueAtIndex(std::size_t i) const { return i < entries_.size() ? entries_[i].value : T(); }
    MultiValueIdentifier identifierAtIndex(std::size_t i) const {
        return i < entries_.size() ? entries_[i].identifier : kMultiValueInvalidIdentifier;
    }
    // -1 when no entry has the identifier.
    int indexForIdentifier(MultiValueIdentifier id) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].identifier == id) return int(i);
        return -1;
    }
    // The new value's identifier; kMultiValueInvalidIdentifier when none is left. Identifiers are
    // never reused: once the last one is given (or a damaged file holds it already), no value is
    // added.
    MultiValueIdentifier addValue(T value, const std::string& label) {
        if (nextIdentifier_ < 0 || indexForIdentifier(nextIdentifier_) >= 0) return kMultiValueInvalidIdentifier;
        const MultiValueIdentifier id = nextIdentifier_;
        entries_.push_back(Entry{id, label, std::move(value)});
        nextIdentifier_ = id < std::numeric_limits<MultiValueIdentifier>::max() ? id + 1 : kMultiValueInvalidIdentifier;
        return id;
    }
    bool replaceLabel(const std::string& label, std::size_t index) {
        if (index >= entries_.size()) return false;
        entries_[index].label = label;
        return true;
    }
    bool replaceValue(T value, std::size_t index) {
        if (index >= entries_.size()) return false;
        entries_[index].value = std::move(value);
        return true;
    }
    bool removeValueAndLabel(std::size_t index) {
        if (index >= entries_.size()) return false;
        entries_.erase(entries_.begin() + std::ptrdiff_t(index));
        return true;
    }
    bool operator==(const BasicMultiValue&) const = default;

private:
    friend struct AddressBookCodec;
    std::vector<Entry> entries_;
    MultiValueIdentifier nextIdentifier_ = 0;
};

using MultiValue = BasicMultiValue<std::string>;
using DateMultiValue = BasicMultiValue<fnd::Date>;
using AddressMultiValue = BasicMultiValue<AddressValue>;

// Text fields are empty when absent; a multi-value without entries is the same as none.
struct Person {
    RecordID recordId = kRecordInvalidID;
    std::string firstName, middleName, lastName;
    std::string prefix, suffix, nickname;
    std::string organization, department, jobTitle;
    std::string note;
    MultiValue phones;
    MultiValue emails;
    MultiValue urls;
    DateMultiValue dates;
    AddressMultiValue addresses;
    // When a save last wrote the person; none before the first save.
    std::optional<fnd::Date> modificationDate;
    bool operator==(const Person&) const = default;
};

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

class AddressBook {
public:
    // A new handle; null when the user has not granted access (as the phone's create call).
    static std::shared_ptr<AddressBook> create();
    static AuthorizationStatus authorizationStatus();
    // Asks the user once; later requests answer with the decision made. The completion runs at once.
    static void requestAccess(const std::function<void(bool granted)>& completion);

    // Device simulation: the status, the user's answer to the first request, and the file the
    // book lives in (Device/AddressBook.sqlite under the sandbox root).
    static void setAuthorizationStatus(AuthorizationStatus status);
    static void setAccessRequestAnswer(bool grant);
    static std::string storePath();
    // The property list earlier versions kept the whole book in (Device/AddressBook.plist). Found
    // when the book is first read, it replaces the store's contents and is removed; one that is
    // not a readable book is left where it is and not read.
    static std::string legacyStorePath();
    // Device simulation: every save fails (writing nothing and keeping nothing) while set.
    static void setSaveFailure(bool fail);

    ~AddressBook();
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;

    std::vector<Person> allPeople() const;  // by record id
    std::optional<Person> personWithRecordId(RecordID id) const;
    std::size_t personCount() const;

    // Adds a person (its record id is assigned here and returned); kRecordInvalidID on failure.
    RecordID addPerson(Person person);
    bool removePerson(RecordID id);
    // Replaces a person's names and phones; false when the person is not in the book.
    bool updatePerson(const Person& person);
    bool setPhones(RecordID id, const MultiValue& phones);

    bool hasUnsavedChanges() const;
    // Writes this handle's changes record by record in one transaction (changes saved meanwhile by
    // another handle to other records are kept), stamps the changed people with the modification
    // date and tells the other handles. A failed save keeps nothing of the handle's changes and
    // drops them.
    bool save();
    void revert();

    // Every label text in use for phone values: the built-in labels and the custom label list.
    std::vector<std::string> copyAllLabelsForPhoneProperty() const;
    // Removes a custom label from the label list (takes effect on save).
    bool deleteLabel(const std::string& label);

    // Called when another handle saves (or the book changes outside the app).
    int registerExternalChangeCallback(std::function<void()> callback);
    void unregisterExternalChangeCallback(int token);

private:
    AddressBook() = default;
    struct Pending;
    std::shared_ptr<Pending> pending_;
    friend struct AddressBookStore;
};

}  // namespace dev
