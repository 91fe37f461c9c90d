#pragma once
// Restore of a contacts backup: the card text is split into cards; each card is matched with a
// contact that existed when the restore began (same name key and a common phone number) and
// merged into it, or added as a new contact. The book is saved every
// CustomDevice::deviceSaveCount() cards and once at the end.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"

class ABRecovery;

// Progress on the restore's thread: recover with state 0 at the start, 1 at every save, 2 at the
// end; parse once per card.
class ABRecoveryDelegate {
public:
    virtual ~ABRecoveryDelegate() = default;
    virtual void parse(ABRecovery&, std::int32_t /*index*/, std::int32_t /*total*/) {}
    virtual void recover(ABRecovery&, std::int32_t /*state*/) {}
};

struct ABRecoveryResult {
    std::int32_t merged = 0;     // matched contacts that received new data
    std::int32_t added = 0;      // new contacts
    std::int32_t missing = 0;    // matched contacts that were gone when fetched
    std::int32_t failed = 0;     // cards that became no contact, or whose batch could not be saved
    std::int32_t unchanged = 0;  // matched contacts that had everything already
    std::int32_t total = 0;      // cards in the text; -1 when it cannot be read
    bool operator==(const ABRecoveryResult&) const = default;
};

class ABRecovery {
public:
    // Result codes of one card.
    enum Code : int { kMerged = 0, kAdded = 1, kUnchanged = 2, kMissing = 3, kFailed = 4 };

    // Indexes the contacts of the book as it is now.
    ABRecovery();

    // Text that opens with a UTF-16 byte-order mark (either order) is read as UTF-16 first; the
    // total is -1 when it is not valid UTF-16.
    ABRecoveryResult ABRecoveryFromFile(const std::string& path, ABRecoveryDelegate* delegate);
    ABRecoveryResult ABRecoveryFromDataString(std::string_view text, ABRecoveryDelegate* delegate);
    // The bytes open with a UTF-16 byte-order mark, FF FE or FE FF.
    static bool opensWithUtf16Mark(std::string_view bytes);
    // One card into the book, which the caller saves (the card as text, or read once). A card that
    // would make a contact without any field fails.
    Code ABRecoveryFromVcard(std::string_view card, dev::AddressBook& book);
    Code ABRecoveryFromVcard(const VCardDictionary& card, dev::AddressBook& book);
    // The matched contact's record id (taken out of the index), or -1.
    dev::RecordID ABSearchFromVcard(std::string_view card, dev::AddressBook& book);
    dev::RecordID ABSearchFromVcard(const VCardDictionary& card, dev::AddressBook& book);
    // The person with the card merged in when that changed it.
    std::optional<dev::Person> ABMergeRecord(dev::Person person, std::string_view card);
    dev::Person ABNewRecord(std::string_view card);
    // One card into the book, saved at once.
    int ABRecoveryFromVcardString(std::string_view card);

    // Name key -> record ids with it, in record order; matched entries are removed.
    const std::multimap<std::string, dev::RecordID>& ABIndex() const { return index_; }
    void setABIndex(std::multimap<std::string, dev::RecordID> index) { index_ = std::move(index); }
    ABRecoveryDelegate* delegate() const { return delegate_; }
    void setDelegate(ABRecoveryDelegate* delegate) { delegate_ = delegate; }

private:
    std::multimap<std::string, dev::RecordID> index_;
    ABRecoveryDelegate* delegate_ = nullptr;
    VCardFormatter formatter_;
};
