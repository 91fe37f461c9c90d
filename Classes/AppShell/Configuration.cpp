#include "AppShell/Configuration.h"

#include "AppShell/SettingsFile.h"
#include "Foundation/Sandbox.h"

namespace {
std::string variantKey(std::string_view key, bool isBackup) {
    return std::string(key) + (isBackup ? "_backup" : "_restore");
}

SettingsFile& file() {
    // An earlier layout kept the same file directly in Documents.
    static SettingsFile* store =
        new SettingsFile("Config.plist", [] { return fnd::Sandbox::documents() + "/Config.plist"; });
    return *store;
}
}  // namespace

Configuration::Configuration() = default;

Configuration& Configuration::instace() {
    static Configuration* shared = new Configuration;
    return *shared;
}

std::string Configuration::filePath() { return file().filePath(); }

std::string Configuration::setAsidePath() { return file().setAsidePath(); }

bool Configuration::fileUnread() { return file().fileUnread(); }

bool Configuration::fileCannotBeReadNow() { return file().fileCannotBeReadNow(); }

fnd::Value Configuration::objectForKey(std::string_view key) { return file().objectForKey(key); }

fnd::Value Configuration::stringForKey(std::string_view key) { return objectForKey(key); }

std::int32_t Configuration::intForKey(std::string_view key) { return file().intForKey(key); }

bool Configuration::hasKey(std::string_view key) { return !objectForKey(key).isNull(); }

void Configuration::setObject(const fnd::Value& value, std::string_view key) {
    // A null value has no place in a property list; clearing a key is removeObjectForKey's job.
    if (!value.isNull()) file().setObject(value, key);
}

void Configuration::setInt(std::int32_t value, std::string_view key) { setObject(fnd::Value(value), key); }

void Configuration::removeObjectForKey(std::string_view key) { file().removeObjectForKey(key); }

void Configuration::addEntriesFromDictionary(const fnd::Dictionary& entries) { file().addEntriesFromDictionary(entries); }

fnd::Value Configuration::objectForKey(std::string_view key, bool isBackup) {
    return objectForKey(variantKey(key, isBackup));
}

void Configuration::setObject(const fnd::Value& value, std::string_view key, bool isBackup) {
    setObject(value, variantKey(key, isBackup));
}
