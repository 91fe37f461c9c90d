#include "AppShell/SettingsFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "AppShell/CoreDataProvider.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

namespace {

// A settings file is a few kilobytes; anything near this is not one.
constexpr std::uint64_t kMaxFileBytes = 4u << 20;

std::mutex& problemsLock() {
    static std::mutex lock;
    return lock;
}
std::vector<SettingsFile::Report>& problemLog() {
    static std::vector<SettingsFile::Report> log;
    return log;
}
std::atomic<std::uint64_t> writesDoneSoFar{0};

}  // namespace

std::vector<SettingsFile::Report> SettingsFile::takeProblems() {
    std::lock_guard g(problemsLock());
    return std::exchange(problemLog(), {});
}

std::uint64_t SettingsFile::writesDone() { return writesDoneSoFar; }

bool SettingsFile::hasProblems() {
    std::lock_guard g(problemsLock());
    return !problemLog().empty();
}

SettingsFile::SettingsFile(std::string fileName, std::function<std::string()> legacyPath)
    : fileName_(std::move(fileName)), legacyPath_(std::move(legacyPath)) {
    // A new sandbox is a new device: read the file again on next use.
    fnd::Sandbox::addResetHook([this] {
        std::lock_guard g(lock_);
        loaded_ = false;
        leftAlone_ = LeftAlone::No;
        setAside_.clear();
        dict_.clear();
        std::lock_guard p(problemsLock());
        problemLog().clear();
    });
}

std::string SettingsFile::folder() { return fnd::Sandbox::library() + "/Configuration"; }

std::string SettingsFile::filePath() const { return folder() + "/" + fileName_; }

std::string SettingsFile::setAsidePath() {
    std::lock_guard g(lock_);
    load();
    return setAside_;
}

bool SettingsFile::fileUnread() {
    std::lock_guard g(lock_);
    load();
    return leftAlone_ != LeftAlone::No || !setAside_.empty();
}

bool SettingsFile::fileCannotBeReadNow() {
    std::lock_guard g(lock_);
    load();
    return leftAlone_ == LeftAlone::CannotReadNow;
}

void SettingsFile::report(Problem problem) {
    {
        std::lock_guard g(problemsLock());
        problemLog().push_back({fileName_, problem});
    }
    fnd::NotificationCenter::defaultCenter().post(kProblemNotification, this);
}

void SettingsFile::load() {
    if (loaded_) return;
    loaded_ = true;
    dict_.clear();
    const std::string p = filePath();
    struct stat st {};
    if (fnd::FileManager::doesNotExist(p)) {
        if (!fnd::FileManager::isDirectory(folder())) fnd::FileManager::createDirectory(folder(), true);
        if (legacyPath_) {
            const std::string legacy = legacyPath_();
            if (fnd::FileManager::fileExists(legacy)) fnd::FileManager::moveItem(legacy, p);
        }
        if (fnd::FileManager::doesNotExist(p)) return;  // a first run
    }
    ::lstat(p.c_str(), &st);  // a name that cannot be looked up is no regular file
    if (S_ISREG(st.st_mode)) {
        int error = 0;
        if (const auto bytes = fnd::FileManager::readFile(p, kMaxFileBytes, &error)) {
            if (auto v = fnd::plist::parse(*bytes); v && v->isDictionary()) {
                dict_ = v->asDictionary();
                // Files of earlier versions were readable by all; the login digest is not.
                if ((st.st_mode & 077) != 0) ::chmod(p.c_str(), 0600);
                return;
            }
        } else if (fnd::FileManager::cannotReadNow(error)) {
            // There, but not to be read now (the disk failed the read, no right to it): what it
            // holds is not known, so it is neither set aside nor written over. The store goes on
            // from memory and the next launch reads the file again.
            leftAlone_ = LeftAlone::CannotReadNow;
            report(Problem::Unusable);
            return;
        }
    }
    // There, but not a store we can read: keep it for whoever can, and start afresh.
    const std::string aside = CoreDataProvider::numberedBackupPath(p);
    if (::rename(p.c_str(), aside.c_str()) == 0) {
        setAside_ = aside;
        report(Problem::SetAside);
    } else {
        leftAlone_ = LeftAlone::NotMoved;
        report(Problem::Unusable);
    }
}

bool SettingsFile::writeThrough(bool markExcluded, fnd::Dictionary before) {
    const std::string p = filePath();
    bool ok = false;
    if (leftAlone_ == LeftAlone::No) {
        if (!fnd::FileManager::isDirectory(folder())) fnd::FileManager::createDirectory(folder(), true);
        const auto xml = fnd::plist::toXml(fnd::Value(dict_));
        ok = xml && fnd::FileManager::writeOwnerOnlyFile(p, fnd::Data(xml->begin(), xml->end()));
    }
    if (!ok) {
        dict_ = std::move(before);
        report(Problem::WriteFailed);
        return false;
    }
    if (markExcluded) fnd::FileManager::setExcludedFromBackup(p);
    ++writesDoneSoFar;
    return true;
}

fnd::Value SettingsFile::objectForKey(std::string_view key) {
    std::lock_guard g(lock_);
    load();
    auto it = dict_.find(key);
    return it == dict_.end() ? fnd::Value() : it->second;
}

std::int32_t SettingsFile::intForKey(std::string_view key) {
    fnd::Value v = objectForKey(key);
    return v.isNumber() ? static_cast<std::int32_t>(v.asInt()) : kNoInt;
}

bool SettingsFile::setObject(const fnd::Value& value, std::string_view key) {
    std::lock_guard g(lock_);
    load();
    fnd::Dictionary before = dict_;
    dict_.insert_or_assign(std::string(key), value);
    return writeThrough(true, std::move(before));
}

bool SettingsFile::removeObjectForKey(std::string_view key) {
    std::lock_guard g(lock_);
    load();
    fnd::Dictionary before = dict_;
    auto it = dict_.find(key);
    if (it != dict_.end()) dict_.erase(it);
    return writeThrough(true, std::move(before));
}

bool SettingsFile::addEntriesFromDictionary(const fnd::Dictionary& entries) {
    std::lock_guard g(lock_);
    load();
    fnd::Dictionary before = dict_;
    for (const auto& [k, v] : entries)
        if (!v.isNull()) dict_.insert_or_assign(k, v);
    return writeThrough(false, std::move(before));
}
