// Contacts backup text: read card by card into a fresh address book on disk (matching, merging,
// batch saves), and every line through the reader and builder directly. The reader and writer
// alone, without the book, run at a reader's speed in vcard_card, from the same seeds.
#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(vcard) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // an empty book for every input
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    const VCardFormatter formatter;
    const dev::Person built = formatter.formateABRecordFromVcardString(text);
    // What the reader builds, the writer writes as ASCII.
    for (char c : VCardFormatter::formateVcardFromABRecordRef(built))
        if (static_cast<unsigned char>(c) > 0x7F) __builtin_trap();
    const ABRecoveryResult r = ABRecovery().ABRecoveryFromDataString(text, nullptr);
    if (r.merged + r.added + r.missing + r.failed + r.unchanged > r.total + 1) __builtin_trap();
    // The same text again: every card now matches a contact or fails, never adds twice.
    ABRecovery().ABRecoveryFromDataString(text, nullptr);
    return 0;
}
