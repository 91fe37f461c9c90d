// The call-interception store when its file fails it: changes the file refuses, a damaged file at
// start, and a batch deletion cut off by the end of the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "CallIntercepter/CIHistoryViewController.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/Sandbox.h"
#include "Store/Sql.h"
#include "support/StoreReadErrors.h"

namespace {
// Before any store of this program opens, so that every one reads through it.
const bool failingDisk = store_read_errors::install();

CIDataManager& ci() { return CIDataManager::shareCallIntercepterData(); }

CIRow numberOnlyRow(const std::string& number) {
    return std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"PhoneNumber", fnd::Value(number)}});
}

CIRow numberedHistoryRow(int i) {
    return std::make_shared<fnd::Dictionary>(
        fnd::Dictionary{{"PhoneNumber", fnd::Value("139" + std::to_string(10000000 + i))},
                        {"InterceptDate", fnd::Value(fnd::format("2013-05-%02d %02d:%02d:00", {1 + i / 1440 % 28, i / 60 % 24, i % 60}))},
                        {"InterceptType", fnd::Value(kCIInterceptStranger)},
                        {"HasRead", fnd::Value("NO")}});
}

// The store as the next start finds it.
void restart() { fnd::Sandbox::setRoot(fnd::Sandbox::root()); }

std::int64_t rowsInFile(const std::string& table) {
    store::sql::Connection db;
    if (!db.open(ci().getDataBaseFilePath(), store::sql::OpenMode::ReadOnly)) return -1;
    auto s = db.prepare("SELECT COUNT(*) FROM " + table);
    return s && s.step() == store::sql::Step::Row ? s.columnInt(0) : -1;
}
}  // namespace

// Another connection holds the file: whatever the store cannot write stays out of its lists too,
// and the caller hears of it.
TEST(CIStoreFailures, ChangesTheFileRefusesLeaveTheListsAsTheFileHasThem) {
    ASSERT_TRUE(ci().addContatct(numberOnlyRow("13900000001"), kCIListTypeBlack));
    ASSERT_TRUE(ci().addContatct(numberedHistoryRow(1), kCIListTypeHistory));
    ci().setBusyTimeout(20);
    store::sql::Connection holder;
    ASSERT_TRUE(holder.open(ci().getDataBaseFilePath(), store::sql::OpenMode::ReadWrite));
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));

    const struct {
        const char* what;
        std::function<bool()> change;
    } refused[] = {
        {"a black-list entry", [] { return ci().addContatct(numberOnlyRow("13900000002"), kCIListTypeBlack); }},
        {"a white-list entry", [] { return ci().addContatct(numberOnlyRow("13900000003"), kCIListTypeWhite); }},
        {"a history record", [] { return ci().addContatct(numberedHistoryRow(2), kCIListTypeHistory); }},
        {"removing an entry", [] { return ci().removeContact(*ci().list(kCIListTypeBlack)->front(), kCIListTypeBlack); }},
        {"removing a record", [] { return ci().removeContact(*ci().list(kCIListTypeHistory)->front(), kCIListTypeHistory); }},
        {"moving an entry", [] { return ci().updateContact(*ci().contactOfBlackList("13900000001"), 100, 200); }},
    };
    for (const auto& c : refused) EXPECT_FALSE(c.change()) << c.what;
    EXPECT_TRUE(ci().isOnBlackList("13900000001"));
    EXPECT_FALSE(ci().isOnBlackList("13900000002"));
    EXPECT_FALSE(ci().isOnWhiteList("13900000003"));
    EXPECT_EQ(ci().timesOfCIAllHistoryList(), 1);

    ASSERT_TRUE(holder.exec("ROLLBACK"));
    ci().setBusyTimeout(2000);
    restart();
    EXPECT_EQ(ci().numberOfCIBalckList(), 1);
    EXPECT_EQ(ci().numberOfCIWhiteList(), 0);
    EXPECT_EQ(ci().timesOfCIAllHistoryList(), 1);
}

// Each kind of damage: the start says so once, keeps the file under the next numbered name, and
// the fresh store keeps what the user adds across the next start.
TEST(CIStoreFailures, ADamagedFileIsSetAsideForAFreshStore) {
    const std::string path = ci().getDataBaseFilePath();
    const std::string folder = fnd::path::deletingLastComponent(path);
    const auto good = *fnd::FileManager::readFile(path);
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"random bytes", [&] { fnd::FileManager::writeFile(path, std::string(8192, '\x5a')); }},
        {"cut short", [&] {
             std::vector<fnd::Dictionary> rows;
             for (int i = 0; i < 400; ++i) rows.push_back(*numberedHistoryRow(i));
             ci().insertTable("CIHistoryList", rows);
             ci().close();
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         }},
        {"another schema", [&] {
             std::filesystem::remove(path);
             store::sql::Connection db;
             db.open(path, store::sql::OpenMode::Create);
             db.exec("CREATE TABLE Other (x)");
         }},
        {"a folder in its place", [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         }},
        {"an empty file", [&] { fnd::FileManager::writeFile(path, std::string()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        fnd::FileManager::writeFile(path, good);
        restart();
        ci().initList();
        c.damage();
        restart();
        EXPECT_EQ(ci().storeState(), CIDataManager::StoreState::SetAside);
        EXPECT_EQ(ci().damagedStoreCopy(), folder + "/CallIntercepter1.sqlite");
        EXPECT_TRUE(fnd::FileManager::fileExists(folder + "/CallIntercepter1.sqlite"));
        EXPECT_TRUE(ci().takeDamageNotice());
        EXPECT_FALSE(ci().takeDamageNotice());
        EXPECT_TRUE(ci().addContatct(numberOnlyRow("13900000009"), kCIListTypeBlack));
        restart();
        EXPECT_EQ(ci().storeState(), CIDataManager::StoreState::Good);
        EXPECT_FALSE(ci().takeDamageNotice());
        EXPECT_TRUE(ci().isOnBlackList("13900000009"));
    }
}

// Reads of the file that fail at a start (the first one, the first few, every one) say nothing of
// what it holds: it is not set aside, the start says the lists cannot be used now, and the next
// start reads every entry and record again.
TEST(CIStoreFailures, AFileWhoseReadsFailIsLeftForTheNextStart) {
    ASSERT_TRUE(failingDisk) << "a store opened before the failing disk was put in";
    const std::string path = ci().getDataBaseFilePath();
    const std::string folder = fnd::path::deletingLastComponent(path);
    ASSERT_TRUE(ci().addContatct(numberOnlyRow("13900000001"), kCIListTypeBlack));
    ASSERT_TRUE(ci().addContatct(numberOnlyRow("13900000002"), kCIListTypeWhite));
    ASSERT_TRUE(ci().addContatct(numberedHistoryRow(1), kCIListTypeHistory));
    ci().close();
    const auto bytes = fnd::FileManager::readFile(path);
    for (const int reads : {1, 5, 10, store_read_errors::kEveryRead}) {
        SCOPED_TRACE(reads);
        restart();
        store_read_errors::failReads("CallIntercepter.sqlite", reads);
        EXPECT_EQ(ci().storeState(), CIDataManager::StoreState::Unusable);
        EXPECT_GT(store_read_errors::failedReads(), 0);
        store_read_errors::failReads("CallIntercepter.sqlite", 0);
        EXPECT_TRUE(ci().takeDamageNotice());
        EXPECT_FALSE(ci().addContatct(numberOnlyRow("13900000009"), kCIListTypeBlack));
        EXPECT_FALSE(fnd::FileManager::fileExists(folder + "/CallIntercepter1.sqlite")) << "the file was set aside";
        ci().close();
        EXPECT_TRUE(fnd::FileManager::readFile(path) == bytes);

        restart();
        EXPECT_EQ(ci().storeState(), CIDataManager::StoreState::Good);
        EXPECT_FALSE(ci().takeDamageNotice());
        EXPECT_TRUE(ci().isOnBlackList("13900000001"));
        EXPECT_TRUE(ci().isOnWhiteList("13900000002"));
        EXPECT_EQ(ci().timesOfCIAllHistoryList(), 1);
        ci().close();
    }
}

// A file that can neither be written nor moved (immutable): nothing the user adds is said to be
// kept.
TEST(CIStoreFailures, AFileThatCannotBeSetAsideRefusesEveryChange) {
    const std::string path = ci().getDataBaseFilePath();
    ci().close();
    if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no immutable files here";
    restart();
    EXPECT_EQ(ci().storeState(), CIDataManager::StoreState::Unusable);
    EXPECT_TRUE(ci().takeDamageNotice());
    EXPECT_FALSE(ci().addContatct(numberOnlyRow("13900000009"), kCIListTypeBlack));
    EXPECT_FALSE(ci().isOnBlackList("13900000009"));
    EXPECT_EQ(std::system(("chattr -i '" + path + "'").c_str()), 0);
}

// The process ends in the middle of a batch deletion: the file lost whole groups of records and
// opens clean, so the next start shows every record not yet deleted.
TEST(CIStoreFailures, ABatchKilledMidwayLosesOnlyWholeGroups) {
    constexpr int kRecords = 3000;
    std::vector<fnd::Dictionary> rows;
    for (int i = 0; i < kRecords; ++i) rows.push_back(*numberedHistoryRow(i));
    ASSERT_TRUE(ci().insertTable("CIHistoryList", rows));
    ci().close();
    const std::string root = fnd::Sandbox::root();
    fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("halvern-elsewhere"));  // no connection crosses the fork

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fnd::Sandbox::setRoot(root);
        auto& s = ci();
        std::vector<CIRow> all(s.list(kCIListTypeHistory)->begin(), s.list(kCIListTypeHistory)->end());
        std::atomic<bool> stop{false};
        CIHistoryViewController::removeHistoryListWithArray(s, all, stop);
        _exit(0);
    }
    fnd::Sandbox::setRoot(root);
    // Once some deletions reached the file, the process is killed.
    std::int64_t left = kRecords;
    for (int i = 0; i < 20000 && left == kRecords; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (const std::int64_t n = rowsInFile("CIHistoryList"); n >= 0) left = n;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    restart();
    ASSERT_EQ(ci().storeState(), CIDataManager::StoreState::Good);
    const int kept = ci().timesOfCIAllHistoryList();
    EXPECT_LT(kept, kRecords);
    EXPECT_EQ(kept % int(kCIDeletionGroup), 0) << kept;
    EXPECT_EQ(rowsInFile("CIHistoryList"), kept);
}
