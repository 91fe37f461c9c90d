#include "Foundation/UserDefaults.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>

#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

namespace fnd {

struct UserDefaults::Impl {
    mutable std::mutex lock;
    bool loaded = false;
    Value dict;
    bool dirty = false;
    // The file is there and stays as it is: it could not be read now (what it holds is not known),
    // or, damaged, it could not be set aside. The values live in memory until a later launch.
    bool kept = false;

    std::string file() const {
        std::string id = Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").asString();
        if (!path::isSafeComponent(id)) id = "halvern";
        return Sandbox::library() + "/Preferences/" + id + ".plist";
    }

    // Caller holds the lock. A file that reads but holds no dictionary (damaged, or with a number
    // no value holds), or that is there but no file to read (larger than is read, a folder), is set
    // aside under the first free numbered name, "<name>1.plist" on, before the defaults start
    // afresh: the first write would replace it.
    void load() {
        if (loaded) return;
        loaded = true;
        const std::string path = file();
        int error = 0;
        const std::optional<Data> bytes = FileManager::readFile(path, 64u << 20, &error);
        kept = !bytes && FileManager::cannotReadNow(error);
        const std::optional<Value> v = bytes ? plist::parse(*bytes) : std::nullopt;
        dict = (v && v->isDictionary()) ? *v : Value(Dictionary{});
        if ((!bytes && (kept || FileManager::doesNotExist(path))) || (v && v->isDictionary())) return;
        const std::string base = path.substr(0, path.size() - std::string_view(".plist").size());
        for (int n = 1; n <= 1000; ++n) {
            const std::string aside = base + std::to_string(n) + ".plist";
            if (!FileManager::doesNotExist(aside)) continue;
            kept = std::rename(path.c_str(), aside.c_str()) != 0;
            return;
        }
        kept = true;
    }

    bool save() {
        if (kept) {
            dirty = true;
            return false;
        }
        FileManager::createDirectory(Sandbox::library() + "/Preferences");
        dirty = !plist::writeXmlFile(file(), dict);
        return !dirty;
    }
};

UserDefaults::UserDefaults() : impl_(new Impl) {
    Sandbox::addResetHook([this] {
        std::lock_guard g(impl_->lock);
        impl_->loaded = false;
        impl_->kept = false;
        impl_->dict = Value();
    });
}

UserDefaults::~UserDefaults() { delete impl_; }

UserDefaults& UserDefaults::standard() {
    static UserDefaults d;
    return d;
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard g(impl_->lock);
    impl_->load();
    return impl_->dict[key];
}

std::string UserDefaults::stringForKey(std::string_view key) const { return objectForKey(key).asString(); }
bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).truth(); }
std::int64_t UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).asInt(); }
double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).asDouble(); }

void UserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.isNull()) return removeObjectForKey(key);
    std::lock_guard g(impl_->lock);
    impl_->load();
    impl_->dict.set(key, value);
    impl_->save();
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard g(impl_->lock);
    impl_->load();
    impl_->dict.erase(key);
    impl_->save();
}

bool UserDefaults::synchronize() {
    std::lock_guard g(impl_->lock);
    impl_->load();
    return impl_->dirty ? impl_->save() : true;
}

std::string UserDefaults::filePath() const { return impl_->file(); }

}  // namespace fnd
