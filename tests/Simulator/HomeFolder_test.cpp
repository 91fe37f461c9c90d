// The home folder the simulator makes for the app: its own alone, and never left half made.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SimWalk.h"

using namespace simtest;

namespace {

// Every folder under `top` (itself included) that is not 0700 and every file that is not 0600, one
// a line; `folders` and `files` count what was looked at.
std::string widerThanOwnerOnly(const std::string& top, std::size_t& folders, std::size_t& files) {
    std::string wider;
    folders = files = 0;
    auto look = [&](const fs::path& p) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) return void(wider += p.string() + " cannot be read\n");
        const unsigned mode = st.st_mode & 07777;
        const char* kind = S_ISDIR(st.st_mode) ? "folder" : S_ISREG(st.st_mode) ? "file" : nullptr;
        if (!kind) return;
        ++(S_ISDIR(st.st_mode) ? folders : files);
        if (mode != (S_ISDIR(st.st_mode) ? 0700u : 0600u))
            wider += p.string() + " is a " + kind + " of mode 0" + std::to_string(mode >> 6 & 7) + std::to_string(mode >> 3 & 7) +
                     std::to_string(mode & 7) + "\n";
    };
    look(top);
    for (auto& e : fs::recursive_directory_iterator(top)) look(e.path());
    return wider;
}

}  // namespace

// Under a umask that takes nothing away, the first launch makes every folder (those on the way to
// the home folder, the simulator's own, the app's) 0700 and every file 0600: a folder others may
// write would let them move the app's Library aside and plant one.
TEST(HalvernSim, ANewHomeIsItsOwnersAloneWhateverTheUmask) {
    const std::string top = fnd::Sandbox::tmp() + "/made", home = top + "/by/sim/phone";
    // A server address of its own makes the simulator write its copy of the bundle as well; the
    // services and the first screens have the app write its stores and settings.
    const SimRun r = runScript(home, std::string(kFirstRunWalk) + "battery 40 unplugged\nlocation 31.23 121.47\ntraffic wifi 10 20\n",
                               "--server blocklist=http://127.0.0.1:9", "umask 000; " + kSim, true);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(home + "/.simulator/Bundle"));
    ASSERT_TRUE(fs::exists(home + "/Device/State.plist"));
    ASSERT_TRUE(fs::exists(home + "/Library"));

    std::size_t folders = 0, files = 0;
    const std::string wider = widerThanOwnerOnly(top, folders, files);
    EXPECT_GT(folders, 10u);
    EXPECT_GT(files, 10u);
    EXPECT_EQ(wider, "") << " of " << folders + files;
}

// A home an earlier build left open to all (made under umask 000) is the owner's alone after the
// next launch, the home folder itself, the simulator's and the device's folders and the sample
// media included: left so, anyone could still plant a Library of theirs in it.
TEST(HalvernSim, AHomeAnEarlierBuildLeftOpenIsItsOwnersAloneAfterTheNextLaunch) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    const std::string script = "battery 40 unplugged\ntraffic wifi 10 20\n";
    ASSERT_EQ(runScript(home, std::string(kFirstRunWalk) + script, "", kSim, true).status, 0);
    ASSERT_EQ(std::system(("find '" + home + "' -type d -exec chmod 0777 {} + && find '" + home + "' -type f -exec chmod 0666 {} +").c_str()), 0);

    const SimRun r = runScript(home, script, "", "umask 000; " + kSim, true);
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t folders = 0, files = 0;
    EXPECT_EQ(widerThanOwnerOnly(home, folders, files), "") << " of " << folders + files;
    EXPECT_GT(folders, 10u);
    EXPECT_GT(files, 10u);

    // A folder of other files named as a home by mistake (a shared one) is not the phone's to narrow.
    const std::string shared = fnd::Sandbox::tmp() + "/shared";
    fs::create_directory(shared);
    std::ofstream(shared + "/notes.txt") << "theirs";
    fs::permissions(shared, fs::perms(0755));
    ASSERT_EQ(runScript(shared, script).status, 0);
    EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0755));
}

// A home named through a link is the folder the link leads to: narrowed as one named directly when
// it is the phone's (empty, or set up before and since left open to all), left as it is when it is
// a folder of other files.
TEST(HalvernSim, AHomeNamedThroughALinkHasItsFolderNarrowedOnlyWhenItIsThePhones) {
    const std::string tmp = fnd::Sandbox::tmp();
    const std::string script = "battery 40 unplugged\n";
    const struct {
        const char* name;
        const char* folder;
        const char* file;  // put into the folder before the launch, if any
        fs::perms before, after;
    } cases[] = {
        {"an empty folder open to all", "open", nullptr, fs::perms(0777), fs::perms(0700)},
        // The same folder again, the phone's home now, as an earlier build left it.
        {"the phone's home left open to all", "open", nullptr, fs::perms(0777), fs::perms(0700)},
        {"a folder of other files", "shared", "notes.txt", fs::perms(0755), fs::perms(0755)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = tmp + "/" + c.folder, link = tmp + "/home-" + c.folder;
        fs::create_directory(folder);
        if (c.file) std::ofstream(folder + "/" + c.file) << "theirs";
        fs::permissions(folder, c.before);
        if (!fs::is_symlink(link)) fs::create_directory_symlink(folder, link);
        const SimRun r = runScript(link, script, "", "umask 000; " + kSim);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fs::status(folder).permissions(), c.after);
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_TRUE(fs::exists(tmp + "/open/.simulator"));
}

// A new home on a full disk ends the run with one line that names the cause and status 2, and
// leaves nothing of itself (a folder of the user's that was empty stays, empty), as a home that
// cannot be made does: whether the disk is full from the start or has room for the sample media
// alone. A small file system of its own stands for the disk, in a mount namespace of the test's.
TEST(HalvernSim, ANewHomeOnAFullDiskEndsInOneLineAndLeavesNothing) {
    if (std::system("unshare -m --propagation private sh -c 'mount -t tmpfs -o size=4k none /mnt' 2>/dev/null") != 0)
        GTEST_SKIP() << "needs a mount namespace and a tmpfs of its own (root, or unprivileged user namespaces)";
    const std::string tmp = fnd::Sandbox::tmp(), disk = tmp + "/disk";
    fs::create_directory(disk);
    std::ofstream(tmp + "/empty.sim") << "";
    // The pages the sample media take on the disk, for a disk with room for them and nothing more.
    const long page = ::sysconf(_SC_PAGESIZE);
    std::uintmax_t samplePages = 0;
    for (auto& e : fs::directory_iterator(std::string(HALVERN_TEST_FIXTURES) + "/../../Simulator/samples"))
        samplePages += (e.file_size() + std::uintmax_t(page) - 1) / std::uintmax_t(page);

    const struct {
        const char* name;
        std::uintmax_t pages;  // the disk's size
        bool filled;           // taken whole by a file before the run
        std::string before;    // made before the run, inside the disk
        std::string home;
        const char* services;  // options for the services
    } cases[] = {
        {"a full disk", 64, true, "", "new/phone", "--services none"},
        {"an empty folder of the user's on a full disk", 64, true, "phone", "phone", "--services none"},
        {"room for the samples alone", samplePages, false, "", "phone", "--services none"},
        // The services then find no room for their store, and say so, before the home fails.
        {"room for the samples and the start of the services' store", samplePages + 2, false, "", "phone", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = tmp + "/run.sh";
        // The leak checker of a sanitizer build lists the suppressions it used unasked: only the
        // simulator's own line may be on standard error.
        std::ofstream(script) << "set -e\nexport LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\"\n"
                              << "mount -t tmpfs -o size=" << c.pages * std::uintmax_t(page) << ",mode=0700 none '" << disk << "'\n"
                              << (c.filled ? "head -c 1G /dev/zero > '" + disk + "/fill' 2>/dev/null || true\n" : "")
                              << (c.before.empty() ? "" : "mkdir '" + disk + "/" + c.before + "'\n")
                              << "(cd '" << disk << "' && find . -printf '%p %s\\n' | sort) > '" << tmp << "/before.txt'\n"
                              << "set +e\n"
                              << "'" << kSim << "' --home '" << disk << "/" << c.home << "' " << c.services << " --script '" << tmp
                              << "/empty.sim' > '" << tmp << "/out.txt' 2> '" << tmp << "/err.txt'\n"
                              << "echo $? > '" << tmp << "/status.txt'\n"
                              << "(cd '" << disk << "' && find . -printf '%p %s\\n' | sort) > '" << tmp << "/after.txt'\n";
        ASSERT_EQ(std::system(("unshare -m --propagation private sh '" + script + "'").c_str()), 0);
        EXPECT_EQ(slurpFile(tmp + "/status.txt"), "2\n");
        const std::string err = slurpFile(tmp + "/err.txt");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("halvern-sim: ", 0), 0u) << err;
        EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
        EXPECT_EQ(slurpFile(tmp + "/after.txt"), slurpFile(tmp + "/before.txt"));
    }
}
