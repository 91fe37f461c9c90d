#include "Configuration.h"

#include <mutex>

#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

namespace {
std::string configurationFolder() { return fnd::Sandbox::library() + "/Configuration"; }

std::string variantKey(std::string_view key, bool isBackup) {
    return std::string(key) + (isBackup ? "_backup" : "_restore");
}
}  // namespace

// The store serialises its operations: the push-token, statistics and update threads use it
// beside the main thread.
struct Configuration::Impl {
    std::recursive_mutex lock;
    bool loaded = false;
    fnd::Dictionary dict;

    // Caller holds the lock.
    void initDict() {
        if (loaded) return;
        loaded = true;
        dict.clear();
        std::string p = filePath();
        if (!fnd::FileManager::fileExists(p)) {
            if (!fnd::FileManager::isDirectory(configurationFolder()))
                fnd::FileManager::createDirectory(configurationFolder(), true);
            std::string legacy = fnd::Sandbox::documents() + "/Config.plist";
            if (fnd::FileManager::fileExists(legacy)) fnd::FileManager::moveItem(legacy, p);
        }
        auto v = fnd::plist::readFile(p);
        if (v && v->isDictionary()) dict = v->asDictionary();
    }

    // A failed write is not reported: memory keeps the change and the next write retries whole.
    void writeThrough(bool markExcluded) {
        std::string p = filePath();
        if (!fnd::FileManager::isDirectory(configurationFolder()))
            fnd::FileManager::createDirectory(configurationFolder(), true);
        if (fnd::plist::writeXmlFile(p, fnd::Value(dict)) && markExcluded)
            fnd::FileManager::setExcludedFromBackup(p);
    }
};

Configuration::Configuration() : impl_(new Impl) {
    fnd::Sandbox::addResetHook([this] {
        std::lock_guard g(impl_->lock);
        impl_->loaded = false;
        impl_->dict.clear();
    });
}

Configuration& Configuration::instace() {
    static Configuration* shared = new Configuration;
    std::lock_guard g(shared->impl_->lock);
    shared->impl_->initDict();
    return *shared;
}

std::string Configuration::filePath() { return configurationFolder() + "/Config.plist"; }

fnd::Value Configuration::objectForKey(std::string_view key) {
    Configuration& c = instace();
    std::lock_guard g(c.impl_->lock);
    auto it = c.impl_->dict.find(key);
    return it == c.impl_->dict.end() ? fnd::Value() : it->second;
}

fnd::Value Configuration::stringForKey(std::string_view key) { return objectForKey(key); }

std::int32_t Configuration::intForKey(std::string_view key) {
    fnd::Value v = objectForKey(key);
    if (!v.isNumber()) return kNoInt;
    return static_cast<std::int32_t>(v.asInt());
}

bool Configuration::hasKey(std::string_view key) { return !objectForKey(key).isNull(); }

void Configuration::setObject(const fnd::Value& value, std::string_view key) {
    // A null value has no place in a property list; clearing a key is removeObjectForKey's job.
    if (value.isNull()) return;
    Configuration& c = instace();
    std::lock_guard g(c.impl_->lock);
    c.impl_->dict.insert_or_assign(std::string(key), value);
    c.impl_->writeThrough(true);
}

void Configuration::setInt(std::int32_t value, std::string_view key) { setObject(fnd::Value(value), key); }

void Configuration::removeObjectForKey(std::string_view key) {
    Configuration& c = instace();
    std::lock_guard g(c.impl_->lock);
    auto it = c.impl_->dict.find(key);
    if (it != c.impl_->dict.end()) c.impl_->dict.erase(it);
    c.impl_->writeThrough(true);
}

void Configuration::addEntriesFromDictionary(const fnd::Dictionary& entries) {
    Configuration& c = instace();
    std::lock_guard g(c.impl_->lock);
    for (const auto& [k, v] : entries)
        if (!v.isNull()) c.impl_->dict.insert_or_assign(k, v);
    c.impl_->writeThrough(false);
}

fnd::Value Configuration::objectForKey(std::string_view key, bool isBackup) {
    return objectForKey(variantKey(key, isBackup));
}

void Configuration::setObject(const fnd::Value& value, std::string_view key, bool isBackup) {
    setObject(value, variantKey(key, isBackup));
}
