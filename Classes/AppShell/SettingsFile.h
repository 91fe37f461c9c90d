#pragma once
// A settings store of the app's own kind: one dictionary in memory, written through, whole and
// atomically, to a property list in Library/Configuration on every change. The app-wide store and
// the call-interception settings are both one of these.
//
// Only a file that does not exist starts a store empty. One that exists but is no dictionary
// (damaged, a folder in its place) is set aside under the next numbered name ("Config.plist" ->
// "Config1.plist") and a fresh store begins; when it cannot be moved either, the store keeps its
// changes in memory only and never writes over it. So does a store whose file cannot be read now
// (a read the disk fails, no right to read it): that file stays as it is for the next launch. A
// write that fails leaves the store as the file has it. Each is reported (problems(), and a
// notification).
// The file holds the login digest, so it is written owner-only (0600).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"

class SettingsFile {
public:
    static constexpr std::int32_t kNoInt = 2147483647;

    enum class Problem { SetAside, Unusable, WriteFailed };
    struct Report {
        std::string fileName;
        Problem problem;
    };
    // Posted (object: the store) each time a problem is reported, on the thread that met it.
    static constexpr const char* kProblemNotification = "SettingsFileProblem";
    // The problems reported since the last call, oldest first; each is handed out once.
    static std::vector<Report> takeProblems();
    static bool hasProblems();
    // How many writes of any settings store have succeeded in this process: a failure told once
    // need not be told again until a write has worked in between.
    static std::uint64_t writesDone();

    // `legacyPath`, when given, names an earlier copy of the file that is moved in on first load.
    explicit SettingsFile(std::string fileName, std::function<std::string()> legacyPath = {});
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    std::string filePath() const;
    static std::string folder();  // Library/Configuration

    fnd::Value objectForKey(std::string_view key);
    // The value's integer when it is a number; kNoInt when absent or not a number.
    std::int32_t intForKey(std::string_view key);
    // Stores and writes through; the file then carries the backup exclusion. False (the store
    // unchanged) when the file could not be written.
    bool setObject(const fnd::Value& value, std::string_view key);
    bool removeObjectForKey(std::string_view key);
    // Merges and writes through without setting the backup exclusion.
    bool addEntriesFromDictionary(const fnd::Dictionary& entries);

    // Where the file that could not be read went on this load; empty when none was set aside.
    std::string setAsidePath();
    // Whether this load found a file there that it could not take in: set aside, or left as it is.
    bool fileUnread();
    // Whether that file was left as it is because it cannot be read now (not because it is damaged).
    bool fileCannotBeReadNow();

    // Held across a read-then-write that must not interleave with other threads (recursive).
    std::recursive_mutex& mutex() { return lock_; }

private:
    void load();  // caller holds the lock
    // Writes dict_; on failure puts `before` back and reports.
    bool writeThrough(bool markExcluded, fnd::Dictionary before);
    void report(Problem problem);

    std::string fileName_;
    std::function<std::string()> legacyPath_;
    std::recursive_mutex lock_;
    bool loaded_ = false;
    // A file is there that this load left as it is, and why: the store then never writes it over.
    enum class LeftAlone { No, CannotReadNow, NotMoved };
    LeftAlone leftAlone_ = LeftAlone::No;
    std::string setAside_;
    fnd::Dictionary dict_;
};
