// What a store that does not open says of itself. What SQLite calls damage (a file cut short,
// random bytes, zeros) and a file that is no store (another program's database, a folder in its
// place) are a damaged store; reads that fail (the first one, the first few, every one) are a
// failure to open it now, which says nothing of what it holds: the file stays as it was, and once
// its reads come back it opens with all it held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"
#include "Store/Sql.h"
#include "StoreTestModels.h"
#include "support/StoreReadErrors.h"

using namespace storetest;

namespace {

// Before any store of this program opens, so that every one reads through it.
const bool failingDisk = store_read_errors::install();

void overwrite(const std::string& path, const std::function<char(std::size_t)>& byte) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = byte(i);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(StoreReadFailures, OnlyWhatSQLiteCallsDamageIsADamagedStore) {
    ASSERT_TRUE(failingDisk) << "a store opened before the failing disk was put in";
    const std::string path = fnd::Sandbox::library() + "/Test.sqlite";
    std::mt19937 random(7);
    const struct {
        const char* what;
        int failedReads;
        std::function<void()> damage;
    } cases[] = {
        {"its first read failing", 1, nullptr},
        {"its first 5 reads failing", 5, nullptr},
        {"its first 10 reads failing", 10, nullptr},
        {"every read failing", store_read_errors::kEveryRead, nullptr},
        {"cut to 2048 bytes", 0, [&] { std::filesystem::resize_file(path, 2048); }},
        {"random bytes", 0, [&] { overwrite(path, [&](std::size_t) { return char(random()); }); }},
        {"zeros", 0, [&] { overwrite(path, [](std::size_t) { return '\0'; }); }},
        {"another program's database", 0,
         [&] {
             std::filesystem::remove(path);
             store::sql::Connection db;
             ASSERT_TRUE(db.open(path, store::sql::OpenMode::Create));
             ASSERT_TRUE(db.exec("CREATE TABLE notes (text TEXT)"));
         }},
        {"a folder in its place", 0,
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        {
            auto s = open(vaultModel(), path);
            ASSERT_TRUE(s.context);
            for (int i = 0; i < 40; ++i) s.context->insertNewObject("NoteInfos")->setValue("note " + std::to_string(i), "fileName");
            ASSERT_TRUE(s.context->save());
        }
        if (c.damage) c.damage();
        const auto bytes = fnd::FileManager::readFile(path);

        // The open fails, and so does a look at its metadata alone; each tells the same.
        store_read_errors::failReads("Test.sqlite", c.failedReads);
        store::Error error;
        EXPECT_FALSE(open(vaultModel(), path, &error).store);
        EXPECT_EQ(error.meansDamage(), !c.failedReads) << error.message;
        EXPECT_TRUE(error.code == store::ErrorCode::FileCorrupt || error.code == store::ErrorCode::StoreOpen) << error.message;
        store_read_errors::failReads("Test.sqlite", c.failedReads);
        error = {};
        EXPECT_FALSE(store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, path, &error));
        EXPECT_EQ(error.meansDamage(), !c.failedReads) << error.message;
        store_read_errors::failReads("Test.sqlite", 0);
        EXPECT_TRUE(fnd::FileManager::readFile(path) == bytes) << "a store that did not open was changed";
        if (!c.failedReads) continue;

        auto s = open(vaultModel(), path, &error);
        ASSERT_TRUE(s.context) << error.message;
        EXPECT_EQ(s.context->countForFetchRequest(store::FetchRequest("NoteInfos")), 40);
    }
}
