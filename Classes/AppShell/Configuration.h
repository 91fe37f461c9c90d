#pragma once
// The app-wide settings store: one dictionary in memory, written through, whole and atomically,
// to Library/Configuration/Config.plist on every change.
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

class Configuration {
public:
    // The shared store, loaded from its file on first use.
    static Configuration& instace();

    static fnd::Value objectForKey(std::string_view key);
    static fnd::Value stringForKey(std::string_view key);  // same as objectForKey: any type
    // The value's integer when it is a number; 2147483647 when absent or not a number.
    static std::int32_t intForKey(std::string_view key);
    static bool hasKey(std::string_view key);
    static void setObject(const fnd::Value& value, std::string_view key);
    static void setInt(std::int32_t value, std::string_view key);
    static void removeObjectForKey(std::string_view key);
    static void addEntriesFromDictionary(const fnd::Dictionary& entries);
    // The "_backup" (YES) or "_restore" (NO) variant of a key.
    static fnd::Value objectForKey(std::string_view key, bool isBackup);
    static void setObject(const fnd::Value& value, std::string_view key, bool isBackup);

    static constexpr std::int32_t kNoInt = 2147483647;
    static std::string filePath();  // Library/Configuration/Config.plist
    // Where a file that could not be read went when the store was loaded; empty when none.
    static std::string setAsidePath();
    // Whether a file was there that the store could not take in (set aside, or not to be read now):
    // then this is no new installation, whatever the store says.
    static bool fileUnread();
    // Whether that file is there, as it was, but cannot be read now: what build last ran is then
    // not known, and this launch is taken for no first run of its build.
    static bool fileCannotBeReadNow();

    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

private:
    Configuration();
};
