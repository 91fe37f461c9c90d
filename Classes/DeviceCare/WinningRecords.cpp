#include "DeviceCare/WinningRecords.h"

#include "AppShell/SysUtils.h"
#include "DeviceCare/DeviceCareFiles.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

namespace {
constexpr const char* kWinningRecordsName = "WinningRecords.plist";

fnd::PerSandbox<WinningRecords>& winningRecordsPerSandbox() {
    static fnd::PerSandbox<WinningRecords> records;
    return records;
}
}  // namespace

WinningRecords& WinningRecords::instace() {
    return winningRecordsPerSandbox().get([] { return std::make_shared<WinningRecords>(); });
}

std::string WinningRecords::filePath() { return devicecare::bounceBallFolder() + "/" + kWinningRecordsName; }

WinningRecords::WinningRecords() {
    mArray.reserve(100);
    const std::string path = filePath();
    if (!fnd::FileManager::fileExists(path)) {
        const std::string older = fnd::Sandbox::documents() + "/" + kWinningRecordsName;
        if (fnd::FileManager::fileExists(older)) fnd::FileManager::moveItem(older, path);
    }
    auto read = devicecare::readPlist(path);
    unread_ = read.cannotReadNow;
    if (read.value && read.value->isArray()) {
        for (const fnd::Value& record : read.value->asArray())
            if (record.isDictionary()) mArray.push_back(record);
    } else if (read.unreadable || read.value) {
        // Not a list of records: kept for whoever can read it, and the next win starts afresh.
        devicecare::setAside(path);
    }
}

std::vector<WinningInfo> WinningRecords::getAllWinningRecords() {
    auto& r = instace();
    std::lock_guard g(r.mutex_);
    std::vector<WinningInfo> out;
    out.reserve(r.mArray.size());
    for (const fnd::Value& record : r.mArray) out.push_back(WinningInfo::fromDictionary(record));
    return out;
}

int WinningRecords::numberOfWinningRecords() {
    auto& r = instace();
    std::lock_guard g(r.mutex_);
    return int(r.mArray.size());
}

void WinningRecords::addWinningInfo(const WinningInfo& info) { instace().addWinningInfoToRecords(info); }

void WinningRecords::addWinningInfoToRecords(const WinningInfo& info) { addObject(info.dictionary()); }

bool WinningRecords::addObject(const fnd::Value& record) {
    std::lock_guard g(mutex_);
    mArray.push_back(record);
    // The records of a file that could not be read are not in mArray: writing it would lose them.
    if (unread_) return false;
    const std::string path = filePath();
    if (!devicecare::writePlist(path, fnd::Value(mArray))) return false;
    SysUtils::addSkipBackupAttributeToItemAtPath(path);
    return true;
}
