// A downloaded contacts backup as the older screens and the contacts manager restore it: unpacked
// from its archive file, else in memory, and read card by card into a fresh address book.
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/ContactsArchiveRestore.h"
#include "Device/AddressBook.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(contacts_archive) {
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // an empty book for every input
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    const fnd::Data payload(data, data + size);
    const auto archive = writeTempArchive(payload);
    const ContactsArchiveRestore restored = restoreContactsArchive(archive.value_or(""), payload, nullptr);
    const ABRecoveryResult& r = restored.result;
    // Nothing unread is restored, and no card counts twice.
    if (!restored.readable && (r.added || r.merged)) __builtin_trap();
    if (r.merged + r.added + r.missing + r.failed + r.unchanged > r.total + 1) __builtin_trap();
    removeTemporary(archive.value_or(""));
    if (!resetTempDirectory()) __builtin_trap();
    return 0;
}
