#pragma once
// Intent records of the vault's in-place conversions (the picture head format and the container's
// in-place head), so that a conversion cut short by a kill or a crash is finished or undone at the
// next start or at the next access to the file.
//
// Both conversions run the same three steps: append a tail (the enciphered head, for containers
// followed by the end mark), make it durable, then overwrite the first bytes with the new head.
// Before the tail is appended the writer stores a record of what it is about to do; the record
// goes once the file is finished or put back. A record that is still there later is acted on:
//   - the file is its original length plus the whole tail, and the tail's bytes are the recorded
//     ones: the head is written (again) and the conversion is finished;
//   - the file is longer than its original length by less than that, or by the whole tail with
//     other bytes: the head was never touched (it is only written once the tail is durable), so the
//     file is cut back to its original length;
//   - anything else (missing, shorter than the original, longer than original plus tail): the file
//     changed since, and is left as it is.
// The container and head formats themselves are unchanged; the records live in a folder of their
// own, so readers that know nothing of them read every finished file as before.
#include <cstdint>
#include <string>

#include "Foundation/Value.h"

class InPlaceJournal {
public:
    // Unreadable: the record or the file failed a read; nothing was done and the record stays.
    enum class Outcome { NoRecord, Finished, RolledBack, LeftAlone, Busy, Unreadable };

    // Stores the record for path durably: its length before the conversion, the tail about to be
    // appended and the head that will replace its first bytes. False when it cannot be stored (the
    // conversion must not start then).
    static bool begin(const std::string& path, std::uint64_t originalLength, const fnd::Data& tail,
                      const fnd::Data& head);
    // The conversion of path is over: finished, or put back by the writer itself. With
    // keepRecord (the writer could not put the file back) the record stays for the next recovery.
    static void end(const std::string& path, bool keepRecord = false);

    // Acts on the record of path, if any (readers call it before they read).
    static Outcome recover(const std::string& path);
    // Acts on every record (at start). Returns how many files were finished or put back.
    static int recoverAll();

    // The folder holding the records: ".zadividav/.inplace" in the Library folder.
    static std::string folder();
};
