// The bundle's string tables: each reads whole, no key is given twice in one table, where the later
// text would silently win over the earlier one, and every key the app's code looks up has a text.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <string>

#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"

namespace fs = std::filesystem;

TEST(StringTables, EachReadsWholeAndGivesEveryKeyOnce) {
    const std::regex entry(R"re(^"((?:[^"\\]|\\.)*)"\s*=)re");
    int tables = 0;
    for (const auto& file : fs::directory_iterator(HALVERN_RESOURCES_DIR)) {
        if (file.path().extension() != ".strings") continue;
        ++tables;
        SCOPED_TRACE(file.path().filename().string());
        auto text = fnd::FileManager::readText(file.path().string(), 16u << 20);
        ASSERT_TRUE(text);
        EXPECT_FALSE(fnd::parseStringTable(*text).empty());
        std::map<std::string, int> lines;
        int line = 0;
        for (std::size_t at = 0; at < text->size();) {
            std::size_t end = text->find('\n', at);
            if (end == std::string::npos) end = text->size();
            ++line;
            std::smatch m;
            const std::string row = text->substr(at, end - at);
            if (std::regex_search(row, m, entry)) {
                auto [it, fresh] = lines.emplace(m[1].str(), line);
                EXPECT_TRUE(fresh) << '"' << m[1] << "\" on line " << line << ", first on line " << it->second;
            }
            at = end + 1;
        }
    }
    EXPECT_GT(tables, 0);
}

namespace {

// A key the code looks up: its text as written (adjacent literals joined) and where.
struct LookedUp {
    std::string key, table, where;
};

// Reads one C++ string literal (or several written side by side) at `at`; false when there is none.
bool readLiteral(const std::string& src, std::size_t& at, std::string& out) {
    bool any = false;
    for (;;) {
        std::size_t i = at;
        while (i < src.size() && std::isspace(static_cast<unsigned char>(src[i]))) ++i;
        if (i >= src.size() || src[i] != '"') return any;
        for (++i; i < src.size() && src[i] != '"'; ++i) {
            if (src[i] == '\\' && i + 1 < src.size()) {
                const char c = src[++i];
                const std::size_t digits = c == 'u' ? 4 : c == 'U' ? 8 : 0;
                if (digits && i + digits < src.size()) {
                    // A universal character name, written out as UTF-8.
                    const auto cp = std::stoul(src.substr(i + 1, digits), nullptr, 16);
                    i += digits;
                    if (cp < 0x80) {
                        out += char(cp);
                    } else if (cp < 0x800) {
                        out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
                    } else if (cp < 0x10000) {
                        out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
                    } else {
                        out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F));
                        out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
                    }
                    continue;
                }
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                out += src[i];
            }
        }
        at = i + 1;
        any = true;
    }
}

// Every call of the app's text look-ups with a literal key, in the sources under `root`. A key built
// at run time is not seen here; the walks' screen check finds those.
std::vector<LookedUp> keysLookedUp(const fs::path& root) {
    struct Lookup {
        const char* name;
        const char* table;   // the one it reads
        const char* module;  // only in this module's sources (where `text` is its look-up), else any
    } lookups[] = {
        {"localizedString", "Localizable", nullptr}, {"homeText", "Localizable", nullptr},
        {"refreshText", "Localizable", nullptr},     {"shareText", "Localizable", nullptr},
        {"L", "Localizable", "NetworkTrafficScreens"}, {"deviceCareText", "DeviceCare", nullptr},
        {"olderText", "ContactsBackupOlder", nullptr}, {"UCText", "AccountCentre", nullptr},
        {"YKText", "Scanner", nullptr},              {"text", "Localizable", "ZadiviDav"},
        {"text", "Localizable", "AppAdvisor"},       {"text", "Localizable", "PasswordKeeper"},
    };
    std::vector<LookedUp> out;
    for (const auto& file : fs::recursive_directory_iterator(root)) {
        const auto ext = file.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string module = fs::relative(file.path(), root).begin()->string();
        auto src = fnd::FileManager::readText(file.path().string(), 16u << 20);
        if (!src) continue;
        for (const Lookup& l : lookups) {
            if (l.module && module != l.module) continue;
            const std::string call = std::string(l.name) + "(";
            for (std::size_t at = src->find(call); at != std::string::npos; at = src->find(call, at + 1)) {
                const char before = at ? (*src)[at - 1] : ' ';
                // A member of something else (`label.text(`, `setText(`) is no look-up; `ns::name(` and
                // `Bundle::main().localizedString(` are.
                if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' ||
                    ((before == '.' || before == '>') && std::string_view(l.name) != "localizedString"))
                    continue;
                std::size_t i = at + call.size();
                std::string key, table = l.table;
                if (!readLiteral(*src, i, key)) continue;
                while (i < src->size() && std::isspace(static_cast<unsigned char>((*src)[i]))) ++i;
                if (i < src->size() && (*src)[i] == ',') {
                    ++i;
                    std::string named;
                    if (!readLiteral(*src, i, named)) continue;
                    table = named;
                } else if (i >= src->size() || (*src)[i] != ')') {
                    continue;  // a key put together from parts
                }
                const auto line = 1 + std::count(src->begin(), src->begin() + std::ptrdiff_t(at), '\n');
                out.push_back({key, table, fs::relative(file.path(), root).string() + ":" + std::to_string(line)});
            }
        }
    }
    return out;
}

}  // namespace

TEST(StringTables, EveryKeyTheCodeLooksUpHasItsText) {
    const fs::path classes = fs::path(HALVERN_RESOURCES_DIR).parent_path() / "Classes";
    const auto keys = keysLookedUp(classes);
    EXPECT_GT(keys.size(), 500u) << "the look-ups were not found";
    std::map<std::string, fnd::Dictionary> tables;
    for (const LookedUp& k : keys) {
        auto [it, fresh] = tables.try_emplace(k.table);
        if (fresh)
            if (auto text = fnd::FileManager::readText(std::string(HALVERN_RESOURCES_DIR) + "/" + k.table + ".strings", 16u << 20))
                it->second = fnd::parseStringTable(*text);
        EXPECT_TRUE(it->second.count(k.key)) << k.where << ": \"" << k.key << "\" has no text in " << k.table << ".strings";
    }
}
