#pragma once
// The device address book, simulated: people with names and labelled phone numbers, kept in a
// property list under the sandbox. Several handles may be open at once; each sees the saved book
// with its own unsaved changes laid over it, and hears when another handle saves.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A list of labelled values; every value keeps an identifier that survives edits of the others.
class MultiValue {
public:
    struct Entry {
        MultiValueIdentifier identifier = kMultiValueInvalidIdentifier;
        std::string label;
        std::string value;
        bool operator==(const Entry&) const = default;
    };

    std::size_t count() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::string labelAtIndex(std::size_t i) const;
    std::string valueAtIndex(std::size_t i) const;
    MultiValueIdentifier identifierAtIndex(std::size_t i) const;
    // -1 when no entry has the identifier.
    int indexForIdentifier(MultiValueIdentifier id) const;
    // The new value's identifier; kMultiValueInvalidIdentifier when none is left.
    MultiValueIdentifier addValue(const std::string& value, const std::string& label);
    bool replaceLabel(const std::string& label, std::size_t index);
    bool replaceValue(const std::string& value, std::size_t index);
    bool removeValueAndLabel(std::size_t index);
    bool operator==(const MultiValue&) const = default;

private:
    friend struct AddressBookCodec;
    std::vector<Entry> entries_;
    MultiValueIdentifier nextIdentifier_ = 0;
};

struct Person {
    RecordID recordId = kRecordInvalidID;
    std::string firstName, middleName, lastName;  // empty means absent
    MultiValue phones;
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
    // book lives in (Device/AddressBook.plist under the sandbox root).
    static void setAuthorizationStatus(AuthorizationStatus status);
    static void setAccessRequestAnswer(bool grant);
    static std::string storePath();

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
    // Writes this handle's changes record by record (changes saved meanwhile by another handle to
    // other records are kept) and tells the other handles.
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
