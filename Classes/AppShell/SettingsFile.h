#pragma once
// A settings store of the app's own kind: one dictionary in memory, written through, whole and
// atomically, to a property list in Library/Configuration on every change. The app-wide store and
// the call-interception settings are both one of these.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

class SettingsFile {
public:
    static constexpr std::int32_t kNoInt = 2147483647;

    // `legacyPath`, when given, names an earlier copy of the file that is moved in on first load.
    explicit SettingsFile(std::string fileName, std::function<std::string()> legacyPath = {});
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    std::string filePath() const;
    static std::string folder();  // Library/Configuration

    fnd::Value objectForKey(std::string_view key);
    // The value's integer when it is a number; kNoInt when absent or not a number.
    std::int32_t intForKey(std::string_view key);
    // Stores and writes through; the file then carries the backup exclusion.
    void setObject(const fnd::Value& value, std::string_view key);
    void removeObjectForKey(std::string_view key);
    // Merges and writes through without setting the backup exclusion.
    void addEntriesFromDictionary(const fnd::Dictionary& entries);

    // Held across a read-then-write that must not interleave with other threads (recursive).
    std::recursive_mutex& mutex() { return lock_; }

private:
    void load();  // caller holds the lock
    void writeThrough(bool markExcluded);

    std::string fileName_;
    std::function<std::string()> legacyPath_;
    std::recursive_mutex lock_;
    bool loaded_ = false;
    fnd::Dictionary dict_;
};
