// Stores of the earlier versions (made by tools/keeper) migrating into the current model.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>

#include "AppShell/Configuration.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "KeeperFixture.h"
#include "support/KillAt.h"
#include "tools/keeper/KeeperStoreGen.h"

using namespace keepertest;

namespace {

struct Progress : store::MigrationProgressObserver {
    std::vector<float> seen;
    std::function<void()> onFirst;
    void migrationProgressDidChange(store::MigrationManager&, float p) override {
        if (seen.empty() && onFirst) onFirst();
        seen.push_back(p);
    }
};

class KeeperMigration : public testing::Test {
protected:
    void SetUp() override {
        token_ = fnd::NotificationCenter::defaultCenter().addObserver("FinishedDatabaseUpgrade",
                                                                      [this](const fnd::Notification&) { ++finished_; });
    }
    void TearDown() override { fnd::NotificationCenter::defaultCenter().removeObserver(token_); }

    void writeStore(std::int64_t version, const std::vector<keepergen::Account>& accounts) {
        ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(closedStorePath())));
        std::string error;
        ASSERT_TRUE(keepergen::writeStore(closedStorePath(), version, "master1", accounts, &error)) << error;
    }
    void migrate(Progress* progress = nullptr) {
        // The migration is held at its first step until the store has been asked, so that a quick
        // migration on a loaded machine cannot end before the question and pass for an open store.
        std::promise<void> asked;
        Gate gate(progress, asked.get_future().share());
        keeper().startMigrationWithMigrationObserver(&gate);
        EXPECT_TRUE(keeper().isUpgrading());
        EXPECT_FALSE(keeper().getAllUserInformation());  // nothing touches the store meanwhile
        asked.set_value();
        ASSERT_TRUE(fnd::DispatchQueue::drain());
        EXPECT_FALSE(keeper().isUpgrading());
    }

    struct Gate : store::MigrationProgressObserver {
        Gate(Progress* next, std::shared_future<void> open) : next_(next), open_(std::move(open)) {}
        void migrationProgressDidChange(store::MigrationManager& m, float p) override {
            open_.wait_for(std::chrono::seconds(30));  // bounded: a broken migration must not hang the test
            if (next_) next_->migrationProgressDidChange(m, p);
        }
        Progress* next_;
        std::shared_future<void> open_;
    };

    fnd::NotificationCenter::Token token_ = 0;
    int finished_ = 0;
};

const keepergen::Account kMail{"Mail", "me@example.org", "s3cret", "the notes", "ico_Email.png", 3, 100};
const keepergen::Account kWeb{"Forum", "forum name", "pw", std::nullopt, "ico_web.png", 3, 200};

// The files under the sandbox that hold an account name or notes of kMail or kWeb as they are.
std::vector<std::string> filesWithPlainAccounts() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fnd::Sandbox::root())) {
        if (!entry.is_regular_file()) continue;
        auto bytes = fnd::FileManager::readFile(entry.path().string());
        const std::string_view text = bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : "";
        for (const char* plain : {"me@example.org", "forum name", "the notes"})
            if (text.find(plain) != std::string_view::npos) {
                found.push_back(entry.path().filename().string() + ": " + plain);
            }
    }
    return found;
}

}  // namespace

TEST_F(KeeperMigration, AnOldStoreOpensOnItsOwnModelAndTakesNoNewAccountsUntilMigrated) {
    writeStore(110, {kMail});
    DataManager& k = keeper();
    EXPECT_EQ(k.checkFileVersion(), 1);
    EXPECT_EQ(k.getTotalUserInfos(), 1);
    ASSERT_TRUE(k.isRightInputPassword("master1"));
    EXPECT_FALSE(k.saveUserInformation(account("New", "x", "y")));
    EXPECT_EQ(k.getTotalUserInfos(), 1);
}

TEST_F(KeeperMigration, EachEarlierVersionMigratesItsAccounts) {
    struct Case {
        std::int64_t version;
        bool notes;         // 1.0.0 had none
        bool previousKept;  // only a store whose names and notes were already enciphered
    } cases[] = {{100, false, false}, {110, true, false}, {111, true, true}};
    const std::string home = fnd::Sandbox::root();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        fnd::Sandbox::setRoot(home + "/" + std::to_string(c.version));  // a device of its own
        finished_ = 0;
        writeStore(c.version, {kMail, kWeb});
        ASSERT_TRUE(keeper().isRightInputPassword("master1"));
        Progress progress;
        migrate(&progress);
        EXPECT_EQ(finished_, 1);
        ASSERT_FALSE(progress.seen.empty());
        EXPECT_EQ(progress.seen.back(), 1.f);
        DataManager& k = keeper();
        EXPECT_EQ(k.checkFileVersion(), 0);
        auto accounts = *k.getAllUserInformation();
        ASSERT_EQ(accounts.size(), 2u);
        // The category follows the icon, whatever was stored: "ico_web.png" 0, "ico_Email.png" 1.
        store::ObjectPtr web = accounts[0], mail = accounts[1];
        EXPECT_EQ(web->valueForKey("categoryId").asInt(), 0);
        EXPECT_EQ(mail->valueForKey("categoryId").asInt(), 1);
        EXPECT_EQ(mail->valueForKey("name"), fnd::Value("Mail"));
        EXPECT_EQ(field(mail, "dataAccount", "master1"), "me@example.org");
        EXPECT_EQ(field(mail, "password", "master1"), "s3cret");
        EXPECT_EQ(field(mail, "dataUserNotes", "master1"), c.notes ? std::optional<std::string>("the notes") : std::nullopt);
        EXPECT_FALSE(web->valueForKey("dataUserNotes").isData());
        EXPECT_TRUE(k.hasAddedPredefinedData());
        EXPECT_EQ(k.getAllCategoryInfos()->size(), 6u);
        EXPECT_EQ(fnd::FileManager::fileExists(k.previousStorePath()), c.previousKept);
        EXPECT_FALSE(fnd::FileManager::fileExists(k.getDestDataBaseFilePath()));
        // The migrated store takes new accounts.
        EXPECT_TRUE(k.saveUserInformation(account("New", "x", "y")));
    }
}

TEST_F(KeeperMigration, PlainNamesDoNotMigrateWithoutTheKeyAndTheStoreStaysAsItWas) {
    writeStore(100, {kMail});
    const auto before = fnd::FileManager::readFile(closedStorePath());
    Progress progress;
    migrate(&progress);  // no password in memory
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(keeper().checkFileVersion(), 1);
    restart();
    EXPECT_TRUE(fnd::FileManager::readFile(closedStorePath()) == before);
    EXPECT_FALSE(fnd::FileManager::fileExists(keeper().getDestDataBaseFilePath()));
}

TEST_F(KeeperMigration, AKeyForgottenWhileMigratingStillEnciphersEveryAccount) {
    writeStore(110, {kMail, kWeb});
    ASSERT_TRUE(keeper().isRightInputPassword("master1"));
    Progress progress;
    // The app leaves for the background as the migration starts.
    progress.onFirst = [] { keeper().clearInputPwd(); };
    migrate(&progress);
    EXPECT_FALSE(DataManager::getAppPassword());
    EXPECT_EQ(keeper().checkFileVersion(), 0);
    auto accounts = *keeper().getAllUserInformation();
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(field(accounts[0], "dataAccount", "master1"), "forum name");
    EXPECT_EQ(field(accounts[1], "dataUserNotes", "master1"), "the notes");
}

TEST_F(KeeperMigration, AStoreWithoutALockTimeKeepsTheLockoutInTheSettingsUntilMigrated) {
    writeStore(111, {kMail});
    DataManager& k = keeper();
    const fnd::Date locked{700000000};
    ASSERT_TRUE(k.setLockKeyboardTimeWithDate(locked));
    EXPECT_EQ(k.getLockKeyboardTime(), locked);
    restart();
    EXPECT_EQ(keeper().getLockKeyboardTime(), locked);
    migrate();
    EXPECT_EQ(keeper().getAppInfos()->valueForKey("lockKeyboardTime"), fnd::Value(locked));
    EXPECT_FALSE(Configuration::hasKey("kPasswordKeeperLockKeyboardTime"));
    EXPECT_EQ(keeper().getLockKeyboardTime(), locked);
}

// The first login after an upgrade from a store that held names and notes in plain text, killed
// before each file operation of the login and its migration in turn: the next start and login show
// every account, and no file of the home still holds a name or notes in plain text (the copy of
// the old store the migration kept included).
TEST_F(KeeperMigration, AKillAnywhereInTheFirstMigrationLeavesEveryAccountAndNoPlainCopy) {
    for (std::int64_t version : {100, 110}) {
        SCOPED_TRACE(version);
        const std::string base = fnd::Sandbox::makeTemporaryRoot("keeper-kill-base");
        fnd::Sandbox::setRoot(base);
        writeStore(version, {kMail, kWeb});
        const int operations = kill_test::killAtEveryFileOperation(
            base, [] {},
            [] {
                if (!keeper().isRightInputPassword("master1")) return;
                keeper().startMigrationWithMigrationObserver(nullptr);
                fnd::DispatchQueue::drain();
            },
            [&](int) {
                restart();
                ASSERT_TRUE(keeper().isRightInputPassword("master1"));
                if (keeper().checkFileVersion() == 1) migrate();  // as the list does after the login
                ASSERT_EQ(keeper().checkFileVersion(), 0);
                auto accounts = keeper().getAllUserInformation();
                ASSERT_TRUE(accounts);
                ASSERT_EQ(accounts->size(), 2u);
                EXPECT_EQ(field((*accounts)[0], "dataAccount", "master1"), "forum name");
                EXPECT_EQ(field((*accounts)[1], "dataAccount", "master1"), "me@example.org");
                EXPECT_EQ(field((*accounts)[1], "dataUserNotes", "master1"),
                          version == 100 ? std::nullopt : std::optional<std::string>("the notes"));
                EXPECT_EQ(filesWithPlainAccounts(), std::vector<std::string>{});
                EXPECT_FALSE(fnd::FileManager::fileExists(keeper().previousStorePath()));
                restart();  // the store closes before its folder goes
            });
        EXPECT_GT(operations, 0);
        std::filesystem::remove_all(base);
    }
}

// The copy of the old store that a migration keeps goes at the next start when the old store held
// names and notes in plain text, also in a home whose migration ended long ago; one written by
// 1.1.1, enciphered like the store itself, stays.
TEST_F(KeeperMigration, APlainCopyOfTheOldStoreGoesAtTheNextStart) {
    const std::string home = fnd::Sandbox::root();
    for (std::int64_t version : {100, 110, 111}) {
        SCOPED_TRACE(version);
        fnd::Sandbox::setRoot(home + "/" + std::to_string(version));
        ASSERT_TRUE(DataManager::addAppPassword("master1"));  // a current store
        std::string error;
        ASSERT_TRUE(keepergen::writeStore(keeper().previousStorePath(), version, "master1", {kMail, kWeb}, &error)) << error;
        restart();
        EXPECT_EQ(keeper().getTotalUserInfos(), 0);
        EXPECT_EQ(fnd::FileManager::fileExists(keeper().previousStorePath()), version == 111);
        EXPECT_EQ(filesWithPlainAccounts(), std::vector<std::string>{});
    }
}
