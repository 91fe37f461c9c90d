// The vault's and the keeper's stores when the app may not write them: a store file without its
// write right, or a folder that takes no new file. Either is an intact store that cannot be written,
// told so and looked at without leaving anything beside it; once it can be written again it saves,
// also beside the journals an earlier look left without their owner's rights. Every step that meets
// a mode runs in a child without CAP_DAC_OVERRIDE, as the app on a phone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "AppShell/CoreDataProvider.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"
#include "PasswordKeeper/DataManager.h"
#include "support/WithoutFileModeOverride.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

// Named, so that nothing here meets a name of another file compiled in the same batch.
namespace store_access {

struct StoreUnderTest {
    const char* name;
    const char* path;  // under the sandbox's root
    CoreDataProvider& (*provider)();
    void (*write)(int times);  // one change saved to the store
    int (*read)();
};

const StoreUnderTest kStores[] = {
    {"vault", "Library/.zadividav/.coredata/SafeBox.sqlite",
     []() -> CoreDataProvider& { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); },
     [](int times) { SafeBoxDataProvider::sharedSafeBoxDataProvider().updateWrongLoginPasswordTimes(times); },
     [] { return SafeBoxDataProvider::sharedSafeBoxDataProvider().getWrongLoginPasswordTimes(); }},
    {"keeper", "Library/.PrivateDoucment/Vovaro.sqlite", []() -> CoreDataProvider& { return DataManager::sharedDataManager(); },
     [](int times) { DataManager::sharedDataManager().updateWrongLoginPasswordTimes(times); },
     [] { return DataManager::sharedDataManager().getWrongLoginPasswordTimes(); }},
};

// The app starts on the files of `home`.
void launchOn(const std::string& home) { fnd::Sandbox::setRoot(home); }
// The app lets go of every store (each connection closed, as an app that ended).
void closeStores() { fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("elsewhere")); }

// Every entry of a folder with its mode and size.
std::map<std::string, std::string> listing(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        out[e.path().filename().string()] = std::string(mode) + " " + std::to_string(st.st_size) + " bytes";
    }
    return out;
}

std::string shown(const std::map<std::string, std::string>& entries) {
    std::string s;
    for (const auto& [name, what] : entries) s += "  " + name + " " + what + "\n";
    return s;
}

void chmodOrFail(const std::string& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }

// A home whose store holds `times`, closed as an app leaves it (no -wal, no -shm beside it).
std::string homeWithStore(const StoreUnderTest& s, int times) {
    const std::string home = fnd::Sandbox::makeTemporaryRoot("store");
    without_override::run([&] {
        launchOn(home);
        s.write(times);
        closeStores();
    });
    for (const char* journal : {"-wal", "-shm"})
        EXPECT_FALSE(fnd::FileManager::fileExists(home + "/" + s.path + journal)) << "the store was not closed";
    return home;
}

// The store's last change, `times`, saved into its -wal by an app killed before it could take it
// into the file.
void killedAfterSaving(const StoreUnderTest& s, const std::string& home, int times) {
    without_override::run([&] {
        launchOn(home);
        s.write(times);
        // The child ends here without closing anything.
    });
    ASSERT_GT(fnd::FileManager::fileSize(home + "/" + s.path + "-wal"), 0u) << "no change waits in the -wal";
}

// In a child without the override: the store of `home` opens and reads `expected`, a change is saved
// with no save error said, and the next start reads that change.
void savesAgain(const StoreUnderTest& s, const std::string& home, int expected) {
    without_override::run([&] {
        launchOn(home);
        int saveErrors = 0;
        const auto token = fnd::NotificationCenter::defaultCenter().addObserver("SaveChangesError", [&](const fnd::Notification&) { ++saveErrors; });
        EXPECT_NE(s.provider().persistentStoreCoordinator(), nullptr);
        EXPECT_EQ(s.read(), expected) << "what the store held is lost";
        s.write(expected + 1);
        fnd::NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(saveErrors, 0) << "a save failed";
        closeStores();
        launchOn(home);
        EXPECT_EQ(s.read(), expected + 1) << "the change was not saved";
        closeStores();
    });
}

TEST(StoreAccess, AStoreThatCannotBeWrittenIsToldSoLeavesNothingBesideItAndSavesOnceItCanBe) {
    const struct {
        const char* what;
        bool changeInWal;  // the last change waits in the -wal
        bool shmGone;      // and the -shm that went with it is gone
        bool folder;       // the folder loses its write right, else the store file does
        bool allInWal;     // the whole store waits in its -wal: the app was killed before it ever put it into the file
    } cases[] = {
        {"the store 0400", false, false, false, false},
        {"the store's folder 0500", false, false, true, false},
        {"the store 0400, its last change in its -wal, no -shm", true, true, false, false},
        {"the store's folder 0500, its last change in its -wal", true, false, true, false},
        {"the store's folder 0500, its last change in its -wal, no -shm", true, true, true, false},
        {"the store's folder 0500, all of it in its -wal, no -shm", true, true, true, true},
    };
    for (const auto& s : kStores)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.what);
            const std::string home = c.allInWal ? fnd::Sandbox::makeTemporaryRoot("store") : homeWithStore(s, 3);
            const std::string store = home + "/" + s.path;
            const std::string folder = fnd::path::deletingLastComponent(store);
            if (c.changeInWal) {
                ASSERT_NO_FATAL_FAILURE(killedAfterSaving(s, home, 5));
            }
            if (c.shmGone) {
                ASSERT_TRUE(fnd::FileManager::removeItem(store + "-shm"));
            }
            c.folder ? chmodOrFail(folder, 0500) : chmodOrFail(store, 0400);
            const auto before = listing(folder);
            const auto bytes = fnd::FileManager::readFile(store);

            without_override::run([&] {
                launchOn(home);
                EXPECT_EQ(s.provider().persistentStoreCoordinator(), nullptr);
                EXPECT_TRUE(s.provider().storeIsReadOnly()) << "an intact store that cannot be written is taken for a damaged one";
                EXPECT_EQ(s.provider().resetAllData(), 2);
                const auto after = listing(folder);
                EXPECT_EQ(after, before) << "before:\n" << shown(before) << "after:\n" << shown(after);
                EXPECT_TRUE(fnd::FileManager::readFile(store) == bytes);
            });

            chmodOrFail(c.folder ? folder : store, c.folder ? 0700 : 0600);
            savesAgain(s, home, c.changeInWal ? 5 : 3);
            std::filesystem::remove_all(home);
        }
}

TEST(StoreAccess, JournalsLeftWithoutTheirOwnersRightsDoNotStopAStoreThatCanBeWrittenAgain) {
    const struct {
        const char* what;
        bool changeInWal;
    } cases[] = {
        // As a read-only look at a 0400 store leaves them: an empty -wal and a -shm, both 0400.
        {"an empty -wal and a -shm, 0400", false},
        {"a -wal holding the last change and its -shm, 0400", true},
    };
    for (const auto& s : kStores)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.what);
            const std::string home = homeWithStore(s, 3);
            const std::string store = home + "/" + s.path;
            if (c.changeInWal) {
                ASSERT_NO_FATAL_FAILURE(killedAfterSaving(s, home, 5));
                chmodOrFail(store + "-wal", 0400);
                chmodOrFail(store + "-shm", 0400);
            } else {
                chmodOrFail(store, 0400);
                without_override::run([&] {
                    sqlite3* db = nullptr;
                    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
                    EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM Z_METADATA", nullptr, nullptr, nullptr), SQLITE_OK);
                    sqlite3_close(db);
                });
                chmodOrFail(store, 0600);
                ASSERT_EQ(fnd::FileManager::fileSize(store + "-wal"), 0u);
            }
            const std::string folder = fnd::path::deletingLastComponent(store);
            const auto left = listing(folder);
            ASSERT_EQ(left.count(fnd::path::lastComponent(store) + "-shm"), 1u) << shown(left);
            ASSERT_EQ(left.at(fnd::path::lastComponent(store) + "-wal").substr(0, 4), "0400") << shown(left);

            savesAgain(s, home, c.changeInWal ? 5 : 3);
            std::filesystem::remove_all(home);
        }
}

// A full disk is the other place where no -shm can be made: a store without its write right whose
// last change (or whole content, never yet put into the file) waits in its -wal, with no -shm beside
// it, is told so there too, and is never set aside; once there is room and the right again, it holds
// its last change and saves. The disk is a small tmpfs in a mount namespace of the child's own.
TEST(StoreAccess, OnAFullDiskAStoreWhoseLastChangeWaitsInItsWalIsToldItCannotBeWritten) {
    constexpr int kNoNamespace = 90;
    for (const auto& s : kStores)
        for (const bool allInWal : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (allInWal ? ": all of the store in its -wal" : ": its last change in its -wal"));
            const std::string home = allInWal ? fnd::Sandbox::makeTemporaryRoot("store") : homeWithStore(s, 3);
            ASSERT_NO_FATAL_FAILURE(killedAfterSaving(s, home, 5));
            ASSERT_TRUE(fnd::FileManager::removeItem(home + "/" + s.path + "-shm"));
            chmodOrFail(home + "/" + s.path, 0400);
            const std::string disk = fnd::Sandbox::makeTemporaryRoot("disk");
            const auto end = kill_test::runInChild([&] {
                if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
                    ::_exit(kNoNamespace);
                const std::string full = disk + "/home";
                std::filesystem::copy(home, full, std::filesystem::copy_options::recursive);
                const std::string filler = disk + "/filler";
                const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                ASSERT_GE(fd, 0);
                static const char block[4096] = {};
                for (std::size_t size = sizeof block; size > 0; size /= 2)
                    while (::write(fd, block, size) == ssize_t(size)) {
                    }
                ::close(fd);
                ASSERT_TRUE(without_override::dropFileModeOverride());
                const std::string store = full + "/" + s.path;
                const std::string folder = fnd::path::deletingLastComponent(store);
                const auto before = listing(folder);
                launchOn(full);
                EXPECT_EQ(s.provider().persistentStoreCoordinator(), nullptr);
                EXPECT_TRUE(s.provider().storeIsReadOnly()) << "an intact store that cannot be written is taken for a damaged one";
                EXPECT_EQ(s.provider().resetAllData(), 2);
                const auto after = listing(folder);
                EXPECT_EQ(after, before) << "before:\n" << shown(before) << "after:\n" << shown(after);
                closeStores();

                ASSERT_TRUE(fnd::FileManager::removeItem(filler));
                chmodOrFail(store, 0600);
                launchOn(full);
                EXPECT_EQ(s.read(), 5) << "what the store held is lost";
                s.write(6);
                closeStores();
                launchOn(full);
                EXPECT_EQ(s.read(), 6) << "the change was not saved";
                closeStores();
            });
            std::filesystem::remove_all(home);
            std::filesystem::remove_all(disk);
            if (end && WIFEXITED(end->status) && WEXITSTATUS(end->status) == kNoNamespace) GTEST_SKIP() << "no mount namespace here";
            EXPECT_TRUE(end && WIFEXITED(end->status) && WEXITSTATUS(end->status) == 0) << (end ? kill_test::howItEnded(end->status) : "");
        }
}

}  // namespace store_access
