#pragma once
// The stored wins: WinningRecords.plist in the Library folder's "BounceBall", an array of record
// dictionaries, oldest first, rewritten whole on every win and excluded from device backup. One
// instance a sandbox, made on first use; the file of an earlier layout in Documents is moved in
// then. An unreadable file is set aside and the list starts empty; one that cannot be read now is
// left as it is, and the wins of this launch stay in memory.
#include <mutex>
#include <string>
#include <vector>

#include "DeviceCare/WinningInfo.h"
#include "Foundation/Value.h"

class WinningRecords {
public:
    static WinningRecords& instace();

    // Every record, oldest first (empty when there is none).
    static std::vector<WinningInfo> getAllWinningRecords();
    static int numberOfWinningRecords();
    static void addWinningInfo(const WinningInfo& info);
    static std::string filePath();

    void addWinningInfoToRecords(const WinningInfo& info);
    // Appends and writes the file; false when the write failed or the file could not be read (the
    // record stays in memory).
    bool addObject(const fnd::Value& record);

    WinningRecords();
    WinningRecords(const WinningRecords&) = delete;
    WinningRecords& operator=(const WinningRecords&) = delete;

private:
    mutable std::mutex mutex_;
    fnd::Array mArray;
    bool unread_ = false;  // the file is there but could not be read
};
