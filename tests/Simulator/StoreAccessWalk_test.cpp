// The vault's and the keeper's stores when the app may not write them (the store file 0400, or its
// folder 0500), walked as a user meets them with the simulator run without CAP_DAC_OVERRIDE, as an
// app on a phone: each is said to be a store that cannot be written, never a damaged one, and its
// folder stays as it was. Given its rights back, the vault saves a new note with no save error.
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "SimWalk.h"
#include "support/WithoutFileModeOverride.h"

// Named, so that nothing here meets a name of another file compiled in the same batch.
namespace store_access_walk {

const std::string kOptions = "--start 2014-03-09T08:00:00 --tz Asia/Shanghai";
const std::string kSimWithoutOverride = std::string(without_override::kCommandPrefix) + kSim;

// Every entry of a folder with its mode and size.
std::string listing(const std::string& folder) {
    std::string out;
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        entries[e.path().filename().string()] = std::string(mode) + " " + std::to_string(st.st_size);
    }
    for (const auto& [name, what] : entries) out += "  " + name + " " + what + "\n";
    return out;
}

TEST(StoreAccessWalk, AStoreThatCannotBeWrittenIsToldSoAndItsFolderStaysAsItWas) {
    // The vault set up with the keeper's first visit, as a user leaves them.
    const std::string base = fnd::Sandbox::tmp() + "/base";
    SimRun made = runWalk(base, std::string(kFirstRunWalk) + kVaultRegistration + kKeeperFirstVisitWalk + "background\n", 480, kOptions);
    ASSERT_EQ(made.status, 0) << made.err;
    // The first login after the vault was set up reminds of its password, once.
    made = runWalk(base, kVaultLoginWalk + "alert \"我知道了\"\nwait 1\nbackground\n", 480, kOptions);
    ASSERT_EQ(made.status, 0) << made.err;

    const struct {
        const char* name;
        const char* store;
        std::string toTheStore;  // from the home panel to where the store is first used
        const char* cannotBeWritten;
        const char* damaged;
    } stores[] = {
        {"vault", "Library/.zadividav/.coredata/SafeBox.sqlite", "tap \"隐私空间\"\nwait 1\n", "隐私空间的数据无法写入，数据保持原样",
         "隐私空间的数据已损坏"},
        {"keeper", "Library/.PrivateDoucment/Vovaro.sqlite", kVaultLoginWalk + "tap \"密码保险箱\"\nwait 1\n",
         "密码保险箱的数据无法写入，数据保持原样", "密码保险箱的数据已损坏"},
    };
    const struct {
        const char* what;
        bool folder;    // the folder loses its write right, else the store file does
        bool killed;    // as the app left it in the background, then ended by a kill, its -shm lost
    } cases[] = {{"the store 0400", false, false}, {"its folder 0500", true, false},
                 {"its folder 0500, its -wal as the app left it, no -shm", true, true}};
    // The vault has not yet put its write-ahead log into the file: all of it is in its -wal.
    const std::string killed = fnd::Sandbox::tmp() + "/killed";
    fs::copy(base, killed, fs::copy_options::recursive);
    ASSERT_GT(fs::file_size(killed + "/" + stores[0].store + "-wal"), 0u);
    for (const auto& s : stores) fs::remove(killed + "/" + s.store + "-shm");
    // Each store as an app that ended leaves it: its write-ahead log taken into the file, no -wal or
    // -shm beside it.
    for (const auto& s : stores) {
        sqlite(base + "/" + s.store, "PRAGMA wal_checkpoint(TRUNCATE);");
        for (const char* journal : {"-wal", "-shm"}) ASSERT_FALSE(fs::exists(base + "/" + s.store + journal)) << s.store << journal;
    }

    for (const auto& s : stores)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ", " + c.what);
            const std::string home = fnd::Sandbox::tmp() + "/" + s.name + (c.folder ? "-folder" : "-store") + (c.killed ? "-killed" : "");
            fs::copy(c.killed ? killed : base, home, fs::copy_options::recursive);
            const std::string store = home + "/" + s.store;
            const std::string folder = fs::path(store).parent_path().string();
            ASSERT_EQ(::chmod(c.folder ? folder.c_str() : store.c_str(), c.folder ? 0500 : 0400), 0);
            const std::string before = listing(folder);
            const std::string bytes = slurpFile(store);
            for (int height : kScreenHeights) {
                SCOPED_TRACE(height);
                SimRun r = runWalk(home,
                                   s.toTheStore + "expect \"" + s.cannotBeWritten + "\"\nexpectnot \"" + s.damaged +
                                       "\"\nalert \"确定\"\nwait 1\nexpectnot \"出错了\"\nbackground\n",
                                   height, kOptions, kSimWithoutOverride);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(listing(folder), before) << "before:\n" << before;
                EXPECT_EQ(slurpFile(store), bytes);
            }
            ASSERT_EQ(::chmod(c.folder ? folder.c_str() : store.c_str(), c.folder ? 0700 : 0600), 0);
            if (std::string(s.name) != "vault") continue;
            // Its rights given back, a login and a new note save with no "警告 / 保存修改出错".
            SimRun r = runWalk(home, kVaultLoginWalk + "expectnot \"保存修改出错\"\n" + kVaultNoteSaveWalk + R"(expectnot "保存修改出错"
back
wait 1
background
)",
                               480, kOptions, kSimWithoutOverride);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(sqlite(store, "SELECT COUNT(*) FROM ZFILEINFOS JOIN Z_ENTITIES USING (Z_ENT) WHERE Z_NAME = 'NoteInfos';"), "1\n");
        }
}

}  // namespace store_access_walk
