// The bundle's string tables: each reads whole, and no key is given twice in one table, where the
// later text would silently win over the earlier one.
#include <gtest/gtest.h>

#include <filesystem>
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
