// The device care tools' files as they may be found: the first byte picks the media size file or
// the winning records, the rest is the file. Final sums come only from a complete file of whole
// byte counts; a records file that is no list of records is set aside and the list starts empty.
#include "DeviceCare/DiskScan.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(care_files) {
    fuzz::Input in(data, size);
    const bool records = in.byte() & 1;
    const std::string_view bytes = in.rest();
    const std::string path = records ? WinningRecords::filePath() : DiskScan::filePath();
    fnd::FileManager::removeItem(path + ".unreadable");
    if (!fnd::FileManager::writeFile(path, bytes)) return 0;
    if (records) {
        WinningRecords list;  // keeps the records, or sets the file aside
        const auto kept = fnd::plist::readFile(path);
        if (fnd::FileManager::fileExists(path) && !(kept && kept->isArray())) __builtin_trap();
    } else if (auto sums = DiskScan::finalSizes()) {
        const auto info = DiskScan::sizeInfo();
        if (!info || fnd::Value(*info)["ScanState"].asInt(0) != 1) __builtin_trap();
    }
    fnd::FileManager::removeItem(path);
    return 0;
}
