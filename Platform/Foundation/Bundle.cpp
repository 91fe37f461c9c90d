#include "Foundation/Bundle.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"

namespace fnd {

namespace {
struct Cache {
    std::mutex lock;
    std::string path;  // bundle folder the cache belongs to
    std::map<std::string, Value, std::less<>> plists;
    std::map<std::string, Dictionary, std::less<>> tables;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Caller holds the lock.
void syncPath(Cache& c) {
    std::string now = Sandbox::bundle();
    if (now != c.path) {
        c.path = now;
        c.plists.clear();
        c.tables.clear();
    }
}

Value loadPlist(std::string_view file) {
    Cache& c = cache();
    std::lock_guard g(c.lock);
    syncPath(c);
    auto it = c.plists.find(file);
    if (it != c.plists.end()) return it->second;
    auto v = plist::readFile(path::join(c.path, file));
    Value value = v ? *v : Value(Dictionary{});
    c.plists.emplace(std::string(file), value);
    return value;
}

void appendUtf8(std::string& out, char32_t c) { out += text::fromCodePoint(c); }
}  // namespace

Bundle& Bundle::main() {
    static Bundle b;
    return b;
}

std::string Bundle::path() const { return Sandbox::bundle(); }

std::string Bundle::pathForResource(std::string_view name, std::string_view ext) const {
    if (!path::isSafeComponent(name)) return {};
    std::string file(name);
    if (!ext.empty()) file = path::appendingExtension(file, ext);
    std::string p = path::join(path(), file);
    return FileManager::fileExists(p) ? p : std::string();
}

Value Bundle::infoDictionary() const { return loadPlist("Info.plist"); }

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const { return infoDictionary()[key]; }

std::string Bundle::bundleVersion() const { return objectForInfoDictionaryKey("CFBundleVersion").asString(); }

std::string Bundle::shortVersionString() const {
    return objectForInfoDictionaryKey("CFBundleShortVersionString").asString();
}

Value Bundle::setting(std::string_view key) const { return loadPlist("Settings.plist")[key]; }

std::string Bundle::settingString(std::string_view key) const { return setting(key).asString(); }

namespace {
std::optional<std::string> lookUp(std::string_view key, std::string_view table) {
    Cache& c = cache();
    std::lock_guard g(c.lock);
    syncPath(c);
    auto it = c.tables.find(table);
    if (it == c.tables.end()) {
        Dictionary d;
        if (path::isSafeComponent(table)) {
            auto t = FileManager::readText(path::join(c.path, std::string(table) + ".strings"), 16u << 20);
            if (t) d = parseStringTable(*t);
        }
        it = c.tables.emplace(std::string(table), std::move(d)).first;
    }
    auto hit = it->second.find(key);
    if (hit == it->second.end() || !hit->second.isString()) return std::nullopt;
    return hit->second.asString();
}
}  // namespace

namespace {
struct MissingTexts {
    std::mutex lock;
    std::set<std::string> keys;      // since the last reset or the sandbox began
    std::set<std::string> reported;  // handed to the handler, once a process
    std::function<void(const std::string&)> handler;
};

MissingTexts& missing() {
    static auto* m = [] {
        auto* made = new MissingTexts;
        // A new sandbox is a new run: what the run before looked up is not this one's fault.
        Sandbox::addResetHook([made] {
            std::lock_guard g(made->lock);
            made->keys.clear();
        });
        return made;
    }();
    return *m;
}

}  // namespace

void Bundle::reportMissingText(std::string_view key) {
    auto& m = missing();
    std::function<void(const std::string&)> handler;
    std::string k(key);
    {
        std::lock_guard g(m.lock);
        m.keys.insert(k);
        if (!m.reported.insert(k).second) return;
        handler = m.handler;
    }
    if (handler) handler(k);
}

std::string Bundle::localizedString(std::string_view key, std::string_view table) const {
    if (auto text = lookUp(key, table)) return *text;
    if (!key.empty()) Bundle::reportMissingText(key);
    return std::string(key);
}

std::vector<std::string> Bundle::missingTexts() {
    std::lock_guard g(missing().lock);
    return {missing().keys.begin(), missing().keys.end()};
}

void Bundle::resetMissingTexts() {
    std::lock_guard g(missing().lock);
    missing().keys.clear();
}

void Bundle::setMissingTextHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard g(missing().lock);
    missing().handler = std::move(handler);
}

void Bundle::reload() {
    Cache& c = cache();
    std::lock_guard g(c.lock);
    c.path.clear();
    c.plists.clear();
    c.tables.clear();
}

std::string localizedString(std::string_view key) { return Bundle::main().localizedString(key); }

Dictionary parseStringTable(std::string_view s) {
    Dictionary out;
    std::size_t i = 0;
    auto skip = [&]() -> bool {
        for (;;) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
            if (s.substr(i, 2) == "/*") {
                std::size_t end = s.find("*/", i + 2);
                if (end == std::string_view::npos) return false;
                i = end + 2;
            } else if (s.substr(i, 2) == "//") {
                while (i < s.size() && s[i] != '\n') ++i;
            } else {
                return true;
            }
        }
    };
    auto quoted = [&](std::string& text) -> bool {
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                text += c;
                continue;
            }
            if (i >= s.size()) return false;
            char e = s[i++];
            switch (e) {
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                case 'r': text += '\r'; break;
                case 'U':
                case 'u': {
                    if (i + 4 > s.size()) return false;
                    char32_t cp = 0;
                    for (int k = 0; k < 4; ++k) {
                        char h = s[i++];
                        int v = (h >= '0' && h <= '9') ? h - '0'
                                : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                                : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                         : -1;
                        if (v < 0) return false;
                        cp = cp * 16 + char32_t(v);
                    }
                    appendUtf8(text, cp);
                    break;
                }
                default: text += e;
            }
        }
        if (i >= s.size()) return false;
        ++i;
        return true;
    };
    if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    for (;;) {
        if (!skip()) return {};
        if (i >= s.size()) break;
        std::string key, value;
        if (!quoted(key)) return {};
        if (!skip() || i >= s.size() || s[i] != '=') return {};
        ++i;
        if (!skip() || !quoted(value)) return {};
        if (!skip() || i >= s.size() || s[i] != ';') return {};
        ++i;
        out.insert_or_assign(key, Value(value));
    }
    return out;
}

}  // namespace fnd
