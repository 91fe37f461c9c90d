// The backup service's restore streams: the multi-item stream of the live screens and the
// single-payload stream of the older ones.
#include "ContactsBackup/AddressStreamParser.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/RestoreStream.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(restore_stream) {
    const RestoreStream s = readRestoreStream(std::span<const std::uint8_t>(data, size));
    // Items come only from a whole stream that checked out, and never outgrow it.
    if ((s.state == RestoreStream::State::Items) == s.items.empty()) __builtin_trap();
    std::size_t total = 0;
    for (const auto& item : s.items) total += item.data ? item.data->size() : 0;
    if (total > size) __builtin_trap();

    AddressStreamParser single;
    single.parse(fnd::Data(data, data + size));
    if (const auto& r = single.getResult()) {
        if (r->decrypted.size() > size || (r->retcode == 0) == r->tmpPath.empty()) __builtin_trap();
    }
    resetTempDirectory();
    return 0;
}
