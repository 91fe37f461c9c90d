#include "AppShell/SettingsFile.h"

#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

SettingsFile::SettingsFile(std::string fileName, std::function<std::string()> legacyPath)
    : fileName_(std::move(fileName)), legacyPath_(std::move(legacyPath)) {
    // A new sandbox is a new device: read the file again on next use.
    fnd::Sandbox::addResetHook([this] {
        std::lock_guard g(lock_);
        loaded_ = false;
        dict_.clear();
    });
}

std::string SettingsFile::folder() { return fnd::Sandbox::library() + "/Configuration"; }

std::string SettingsFile::filePath() const { return folder() + "/" + fileName_; }

void SettingsFile::load() {
    if (loaded_) return;
    loaded_ = true;
    dict_.clear();
    const std::string p = filePath();
    if (!fnd::FileManager::fileExists(p)) {
        if (!fnd::FileManager::isDirectory(folder())) fnd::FileManager::createDirectory(folder(), true);
        if (legacyPath_) {
            const std::string legacy = legacyPath_();
            if (fnd::FileManager::fileExists(legacy)) fnd::FileManager::moveItem(legacy, p);
        }
    }
    // A missing or unreadable file gives an empty store; the next write replaces it.
    auto v = fnd::plist::readFile(p);
    if (v && v->isDictionary()) dict_ = v->asDictionary();
}

// A failed write is not reported: memory keeps the change and the next write retries whole.
void SettingsFile::writeThrough(bool markExcluded) {
    const std::string p = filePath();
    if (!fnd::FileManager::isDirectory(folder())) fnd::FileManager::createDirectory(folder(), true);
    if (fnd::plist::writeXmlFile(p, fnd::Value(dict_)) && markExcluded) fnd::FileManager::setExcludedFromBackup(p);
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

void SettingsFile::setObject(const fnd::Value& value, std::string_view key) {
    std::lock_guard g(lock_);
    load();
    dict_.insert_or_assign(std::string(key), value);
    writeThrough(true);
}

void SettingsFile::removeObjectForKey(std::string_view key) {
    std::lock_guard g(lock_);
    load();
    auto it = dict_.find(key);
    if (it != dict_.end()) dict_.erase(it);
    writeThrough(true);
}

void SettingsFile::addEntriesFromDictionary(const fnd::Dictionary& entries) {
    std::lock_guard g(lock_);
    load();
    for (const auto& [k, v] : entries)
        if (!v.isNull()) dict_.insert_or_assign(k, v);
    writeThrough(false);
}
