// What a home holds after a user has used what keeps secrets: the vault with a photo in it, the
// password keeper with an account, and an account registered with the account service and a backup
// made. Every file holding a credential, a verifier, a token, a cookie or vault content is the
// owner's alone (0600, the stores' journals included), and so are the folders that hold them (0700).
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

}  // namespace

TEST(PrivateFilesWalk, EverySecretOfAHomeIsTheOwnersAlone) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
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

    // Where secrets live: the keeper's and the vault's folders whole, the cookies, the settings with
    // the login digest, the services' store of accounts and sessions; and every store anywhere.
    auto secret = [](const std::string& path) {
        return startsWith(path, "Library/.PrivateDoucment") || startsWith(path, "Library/.zadividav") ||
               startsWith(path, "Library/Cookies") || startsWith(path, "Library/Configuration") ||
               startsWith(path, "Services") || path.find(".sqlite") != std::string::npos;
    };
    std::map<std::string, std::pair<unsigned, bool>> entries;  // path -> mode, is a folder
    for (auto e = fs::recursive_directory_iterator(home); e != fs::recursive_directory_iterator(); ++e) {
        const std::string path = e->path().lexically_relative(home).string();
        // The simulator's own state (its copy of the bundle, the device's counters) is not the app's.
        if (path == ".simulator") {
            e.disable_recursion_pending();
            continue;
        }
        entries[path] = {modeOf(e->path()), e->is_directory()};
    }
    std::ostringstream listing;
    for (const auto& [path, entry] : entries) {
        const auto [mode, folder] = entry;
        listing << std::oct << mode << std::dec << (folder ? " d " : " f ") << path << "\n";
        if (secret(path) || (folder && (path == "Library" || path == "Documents" || path == "tmp"))) {
            EXPECT_EQ(mode, folder ? 0700u : 0600u) << path;
        }
    }
    std::cout << listing.str();  // what each file of the home is, to look at
    // The walks reached what they were meant to: the keeper's store, the vault's photo, the cloud store.
    for (const char* made : {"Library/.PrivateDoucment/Vovaro.sqlite", "Library/.zadividav/.coredata/SafeBox.sqlite",
                             "Services/Cloud.sqlite", "Library/Cookies/Cookies.txt"})
        EXPECT_TRUE(fs::exists(home + "/" + made)) << made << "\n" << listing.str();
    EXPECT_EQ(sqlite(home + "/Library/.zadividav/.coredata/SafeBox.sqlite",
                     "SELECT COUNT(*) FROM ZFILEINFOS JOIN Z_ENTITIES USING (Z_ENT) WHERE Z_NAME = 'PicInfos';"),
              "1\n");
}
