#pragma once
// A contacts backup's gzip archive into the address book: the archive file is unpacked to a card
// file and restored from there when it holds version 2.1 cards; otherwise the payload bytes are
// unpacked in memory and restored as text. Text that is not ASCII is no card text, unless a
// UTF-16 byte-order mark opens it and it holds a card once read so.
#include <string>

#include "ContactsBackup/ABRecovery.h"
#include "Foundation/Value.h"

struct ContactsArchiveRestore {
    bool readable = false;  // card text was found
    ABRecoveryResult result;

    // Something was read and every card went into the book.
    bool succeeded() const { return readable && result.total >= 0 && result.failed == 0; }
};

ContactsArchiveRestore restoreContactsArchive(const std::string& archivePath, const fnd::Data& payload,
                                              ABRecoveryDelegate* delegate);
