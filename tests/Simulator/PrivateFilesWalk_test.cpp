// What a home holds after a user has used what keeps secrets: the vault with a photo in it, the
// password keeper with an account, and an account registered with the account service and a backup
// made. Every file holding a credential, a verifier, a token, a cookie or vault content is the
// owner's alone (0600, the stores' journals included), and so are the folders that hold them (0700);
// and a launch makes them so again where an older version left them open to others.
#include <sys/stat.h>

#include <iostream>
#include <map>
#include <sstream>

#include "SimWalk.h"
#include "support/Fixtures.h"

namespace {

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A home as a user leaves it after using what keeps secrets: the vault set up with a photo in it,
// the keeper with an account, an account registered with the account service and a backup made.
void useWhatKeepsSecrets(const std::string& home) {
    const std::string options = "--start 2014-03-09T08:00:00 --tz Asia/Shanghai";
    // The vault set up, and the keeper's first visit with an account.
    SimRun keeper = runWalk(home, std::string(kFirstRunWalk) + kVaultRegistration + kKeeperFirstVisitWalk, 480, options);
    ASSERT_EQ(keeper.status, 0) << keeper.err;
    // A photo imported into the vault's default album in a later run (the vault reminds of its
    // password at the first entry after a launch).
    SimRun photo = runWalk(home, "tap \"隐私空间\"\ntype \"123456\"\ntap \"进入\"\nwait 3\nalert \"我知道了\"\nwait 1\n"
                                 "addmedia " + fixturePath("vault/jfif-small.jpg") + "\n"
                                 "tap \"照片\"\nwait 1\ntap \"添加照片\"\ntap \"从系统相册导入\"\nwait 1\n"
                                 "tap \"相机胶卷\"\nwait 1\ntap 42 108\ntap \"导入\"\nwait 2\n"
                                 "alert \"我知道了\"\nwait 1\nbackground\n",
                           480, options);
    ASSERT_EQ(photo.status, 0) << photo.err;
    // Registered with a text-message code, then contacts and calendars backed up.
    SimRun backup = runWalk(home, kRegisterAndBackUpWalk, 480, options + " --test-screen backup-client", kSimWithTestScreens, true);
    ASSERT_EQ(backup.status, 0) << backup.err;
}

// Every entry of the home but the simulator's own state (its copy of the bundle, the device's
// counters): path -> mode, is a folder. Symbolic links are listed with their own mode.
std::map<std::string, std::pair<unsigned, bool>> entriesOf(const std::string& home) {
    std::map<std::string, std::pair<unsigned, bool>> entries;
    for (auto e = fs::recursive_directory_iterator(home); e != fs::recursive_directory_iterator(); ++e) {
        const std::string path = e->path().lexically_relative(home).string();
        if (path == ".simulator") {
            e.disable_recursion_pending();
            continue;
        }
        entries[path] = {modeOf(e->path()), e->is_directory() && !e->is_symlink()};
    }
    return entries;
}

std::string listingOf(const std::map<std::string, std::pair<unsigned, bool>>& entries) {
    std::ostringstream listing;
    for (const auto& [path, entry] : entries)
        listing << std::oct << entry.first << std::dec << (entry.second ? " d " : " f ") << path << "\n";
    return listing.str();
}

}  // namespace

TEST(PrivateFilesWalk, EverySecretOfAHomeIsTheOwnersAlone) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    ASSERT_NO_FATAL_FAILURE(useWhatKeepsSecrets(home));

    // Where secrets live: the keeper's and the vault's folders whole, the cookies, the settings with
    // the login digest, the services' store of accounts and sessions; and every store anywhere.
    auto secret = [](const std::string& path) {
        return startsWith(path, "Library/.PrivateDoucment") || startsWith(path, "Library/.zadividav") ||
               startsWith(path, "Library/Cookies") || startsWith(path, "Library/Configuration") ||
               startsWith(path, "Services") || path.find(".sqlite") != std::string::npos;
    };
    const auto entries = entriesOf(home);
    for (const auto& [path, entry] : entries) {
        const auto [mode, folder] = entry;
        if (secret(path) || (folder && (path == "Library" || path == "Documents" || path == "tmp"))) {
            EXPECT_EQ(mode, folder ? 0700u : 0600u) << path;
        }
    }
    const std::string listing = listingOf(entries);
    std::cout << listing;  // what each file of the home is, to look at
    // The walks reached what they were meant to: the keeper's store, the vault's photo, the cloud store.
    for (const char* made : {"Library/.PrivateDoucment/Vovaro.sqlite", "Library/.zadividav/.coredata/SafeBox.sqlite",
                             "Services/Cloud.sqlite", "Library/Cookies/Cookies.txt"})
        EXPECT_TRUE(fs::exists(home + "/" + made)) << made << "\n" << listing;
    EXPECT_EQ(sqlite(home + "/Library/.zadividav/.coredata/SafeBox.sqlite",
                     "SELECT COUNT(*) FROM ZFILEINFOS JOIN Z_ENTITIES USING (Z_ENT) WHERE Z_NAME = 'PicInfos';"),
              "1\n");
}

// The same home as an older version left it, every file 0644 and every folder 0755: one launch
// later, whatever it opened, every file and folder of the app's folders is the owner's alone.
TEST(PrivateFilesWalk, ALaunchNarrowsAllThatAnOlderVersionLeftOpen) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    ASSERT_NO_FATAL_FAILURE(useWhatKeepsSecrets(home));
    auto ours = [](const std::string& path) {
        for (const char* top : {"Library", "Documents", "tmp", "Services"})
            if (path == top || startsWith(path, (std::string(top) + "/").c_str())) return true;
        return false;
    };
    for (const auto& [path, entry] : entriesOf(home)) {
        if (ours(path) && !fs::is_symlink(home + "/" + path)) {
            ASSERT_EQ(::chmod((home + "/" + path).c_str(), entry.second ? 0755 : 0644), 0) << path;
        }
    }
    // A file outside the home with a second name inside the app's folders is not the app's to narrow.
    const std::string outside = fnd::Sandbox::tmp() + "/outside.txt";
    std::ofstream(outside) << "someone else's";
    ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
    ASSERT_EQ(::link(outside.c_str(), (home + "/Library/hard.txt").c_str()), 0);
    const auto before = entriesOf(home);

    SimRun launch = runScript(home, "wait 1\n", "--start 2014-03-10T08:00:00 --tz Asia/Shanghai");
    ASSERT_EQ(launch.status, 0) << launch.err;
    struct stat outsideNow {};
    ASSERT_EQ(::stat(outside.c_str(), &outsideNow), 0);
    EXPECT_EQ(outsideNow.st_mode & 07777, 0644u);
    const auto after = entriesOf(home);
    for (const auto& [path, entry] : after) {
        if (ours(path) && !fs::is_symlink(home + "/" + path) && path != "Library/hard.txt") {
            EXPECT_EQ(entry.first, entry.second ? 0700u : 0600u) << path;
        }
    }
    // Among them what the launch itself opens nothing of: the session, the token, the vault's
    // verifier and its media, the services' accounts.
    for (const char* kept : {"Library/Cookies/Cookies.txt", "Library/Configuration/Config.plist",
                             "Library/.zadividav/.coredata/AppDataInfos.db", "Library/.zadividav/.coredata/save2.plist",
                             "Library/.zadividav/.image", "Services/Cloud.sqlite"}) {
        ASSERT_TRUE(before.count(kept) && after.count(kept)) << kept;
        EXPECT_NE(before.at(kept).first, after.at(kept).first) << kept;
    }
    std::cout << "before the launch:\n" << listingOf(before) << "after it:\n" << listingOf(after);
}
