// The simulated clock and zone, and runs that repeat byte for byte.
#include <sstream>

#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "SimWalk.h"

// ---- Time: a chosen start and zone, clock and zone changes ----


TEST(HalvernSim, StartAndZoneOptionsAreCheckedBeforeBoot) {
    struct Case {
        const char* options;
        const char* message;
    } cases[] = {
        {"--tz Mars/Olympus_Mons", "unknown time zone \"Mars/Olympus_Mons\""},
        {"--tz ../../etc/passwd", "unknown time zone"},
        {"--start 2014-02-30T08:00:00", "unreadable time \"2014-02-30T08:00:00\""},
        {"--start yesterday", "unreadable time"},
        {"--start 2014-03-09T08:00:00 --clock real", "--start needs the virtual clock"},
    };
    std::string home = fnd::Sandbox::tmp() + "/phone";
    for (auto& c : cases) {
        SimRun r = runScript(home, "clock\n", c.options);
        EXPECT_EQ(r.status, 2) << c.options;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << " gave: " << r.err;
        EXPECT_EQ(r.out, "") << c.options;
    }
    EXPECT_FALSE(fs::exists(home + "/Library")) << "the app was started";
}

TEST(HalvernSim, ClockCommandsAcrossDaylightSavingChangesAndAClockSetBack) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    // One minute before the spring-forward change in New York, then in Berlin; a clock set back a
    // day moves the wall clock only.
    SimRun r = runScript(home,
                         "clock\nwait 120\nclock\n"
                         "timezone Europe/Berlin\nclock\n"
                         "clock set 2014-03-30T01:59:00\nwait 60\nclock\n"
                         "clock set \"2014-10-26 02:59:30\"\nwait 60\nclock\n"
                         "clock set 2014-10-25T02:59:30Z\nclock\n"
                         "clock set 2014-13-01T00:00\n",
                         "--start 2014-03-09T01:59:00 --tz America/New_York");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "2014-03-09T01:59:00-05:00 America/New_York\n"
              "2014-03-09T03:01:00-04:00 America/New_York\n"
              "2014-03-09T08:01:00+01:00 Europe/Berlin\n"
              "2014-03-30T03:00:00+02:00 Europe/Berlin\n"
              "2014-10-26T02:00:30+01:00 Europe/Berlin\n"
              "2014-10-25T04:59:30+02:00 Europe/Berlin\n");
    EXPECT_NE(r.err.find(":14: clock set 2014-13-01T00:00: unreadable time"), std::string::npos) << r.err;

    SimRun bad = runScript(home, "timezone Nowhere/Town\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("unknown time zone \"Nowhere/Town\""), std::string::npos) << bad.err;
}

TEST(HalvernSim, TheSameScriptWithTheSameStartAndZoneWritesTheSameFiles) {
    std::string tmp = fnd::Sandbox::tmp();
    std::string script = std::string(kFirstRunWalk) +
                         "shot OUT/home.png\n"
                         "swipe 250 300 50 300\nwait 1\nshot OUT/second.png\n"
                         "call 13912345678\nwait 3600\nhangup\n"
                         "background\nwait 86400\nforeground\nclock set 2014-03-08T09:00:00\n"
                         "timezone Europe/Berlin\nwait 10\nshot OUT/later.png\n";
    std::map<std::string, std::string> first;
    for (const char* run : {"a", "b"}) {
        std::string dir = tmp + "/" + run;
        fs::create_directories(dir);
        std::string s = script;
        for (auto at = s.find("OUT"); at != std::string::npos; at = s.find("OUT", at)) s.replace(at, 3, dir);
        SimRun r = runScript(dir + "/phone", s, "--start 2014-03-08T23:30:00 --tz America/New_York");
        ASSERT_EQ(r.status, 0) << r.err;
        auto files = filesUnder(dir);
        // Left out: the simulator's copy of the bundle (it names this run's loopback ports) and
        // SQLite's write-ahead log and its index, which SQLite salts at random on every open (the
        // stores' rows are compared below).
        auto transient = [](const std::string& name) {
            return name.find("/.simulator/") != std::string::npos || name.ends_with("-wal") || name.ends_with("-shm");
        };
        for (auto it = files.begin(); it != files.end();) it = transient(it->first) ? files.erase(it) : std::next(it);
        // A store is compared by its rows: its metadata row holds the random identifier every new
        // store gets, and whether its pages are in the file or still in the log depends on how the
        // process ended.
        for (auto& [name, bytes] : files) {
            if (!name.ends_with(".sqlite")) continue;
            std::istringstream dump(sqlite(dir + "/" + name, ".dump"));
            bytes.clear();
            for (std::string line; std::getline(dump, line);)
                if (line.find("Z_METADATA") == std::string::npos) bytes += line + "\n";
        }
        ASSERT_TRUE(files.count("home.png") && files.count("later.png") && files.count("phone/Library/Configuration/Config.plist"));
        if (first.empty()) {
            first = files;
            continue;
        }
        ASSERT_EQ(files.size(), first.size());
        for (auto& [name, bytes] : files) EXPECT_TRUE(first[name] == bytes) << name << " differs between the runs";
    }
}

TEST(HalvernSim, TheVaultTileSaysItIsNotSetUpAndTheDefaultAlbumIsMadeOnce) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    // The contacts tile says "未开启" too: the second line pins the text to the vault's tile.
    const std::string vaultTile = "expect \"未开启\"\nexpect \"隐私空间 未开启\"\nquit\n";
    SimRun first = runWalk(home, std::string(kFirstRunWalk) + vaultTile, 480);
    ASSERT_EQ(first.status, 0) << first.err;
    SimRun second = runWalk(home, vaultTile, 568);
    ASSERT_EQ(second.status, 0) << second.err;

    std::string mine = fnd::Sandbox::root();
    fnd::Sandbox::setRoot(home);
    auto& vault = SafeBoxDataProvider::sharedSafeBoxDataProvider();
    auto defaults = vault.hasDefaulDirectoryWithFileType(SafeBoxFileType::kPicture);
    ASSERT_TRUE(defaults);
    ASSERT_EQ(defaults->size(), 1u);
    EXPECT_EQ((*defaults)[0]->valueForKey("dirName").asString(""), "我的相册");
    EXPECT_EQ(vault.getTotalDirectoriesWithFileType(SafeBoxFileType::kPicture), 1u);
    fnd::Sandbox::setRoot(mine);
}
