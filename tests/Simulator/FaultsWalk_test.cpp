// Walks that once went wrong: the vault's plain copies after leaving it, its lock across a clock set
// back, a keeper password change on the virtual clock, the repeated autumn hour of the traffic
// monitor, and the device's reboot and clock setting as the app sees them.
#include "SimWalk.h"

#include <cmath>
#include <sstream>

#include "Foundation/PropertyList.h"

namespace {

const std::string kStart = "--start 2023-06-01T10:00:00 --tz Asia/Shanghai";

std::string ifData(const std::string& home, const std::string& query) {
    return sqlite(home + "/Library/IFData.sqlite", query);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Every row of every table of a store, but the metadata that holds the store's random identifier.
std::string rowsOf(const std::string& store) {
    std::string all;
    for (const std::string& table : lines(sqlite(store, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;")))
        if (table != "Z_METADATA") all += table + ":\n" + sqlite(store, "SELECT * FROM " + table + ";");
    return all;
}

}  // namespace

// A recording played and the vault left with Back: the plain copy made to play it is gone, and
// the background after it finds nothing either.
TEST(HalvernSim, LeavingTheVaultRemovesThePlainCopiesItsPlayerMade) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kVaultRegistration + kVaultRecordingWalk + R"(tap "录音1"
wait 1
back
back
wait 1
expect "骚扰拦截"
background
)", height, kStart);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string temp = home + "/Library/.zadividav/.temp";
        ASSERT_TRUE(fs::is_directory(temp));
        EXPECT_TRUE(fs::is_empty(temp));
        EXPECT_FALSE(fs::is_empty(home + "/Library/.zadividav/.audio"));  // the recording stays
    }
}

// Locked after ten wrong passwords, then the clock set back a day and the vault opened: the lock
// counts from then without moving its start, so with the clock put right it still has nearly a
// day to run.
TEST(HalvernSim, TheVaultsLockOutlastsAClockSetBack) {
    std::string wrong;
    for (int i = 1; i <= 10; ++i) {
        wrong += "type \"\\b\\b\\b\\b\\b\\b000000\"\ntap \"进入\"\nwait 1\n";
        if (i >= 7 && i <= 9) wrong += "alert \"我知道了\"\n";  // the last three tries are announced
    }
    const std::string lead = "24小时内无法访问受保护的数据，请在 ";
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kVaultRegistration + R"(tap "设置"
wait 1
tap "OFF"
alert "确定"
back
wait 1
back
wait 1
tap "隐私空间"
wait 1
)" + wrong + R"(expect "已锁定"
alert "确定"
wait 1
clock set 2023-05-31T10:05:00
tap "隐私空间"
wait 1
expect ")" + lead + R"(24 小时 0 分钟后再试"
alert "确定"
wait 1
clock set 2023-06-01T10:02:00
tap "隐私空间"
wait 1
expect ")" + lead + R"(23 小时 58 分钟后再试"
)", height, kStart);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// The keeper's master password changed on the virtual clock: its pass runs in the background and
// is done within the wait, and two runs (one on each screen height) leave the same rows in the
// keeper's store.
TEST(HalvernSim, AKeeperPasswordChangeFinishesWithinAWaitAndTwoRunsAgree) {
    const std::string walk = std::string(kFirstRunWalk) + kVaultRegistration + kKeeperFirstVisitWalk + R"walk(tap "设置"
wait 1
tap "修改密码"
wait 1
type "abc123"
tap "确认"
wait 1
type "xyz789"
tap "下一步"
wait 1
type "xyz789"
tap "确认"
wait 10
expect "我记住了"
)walk";
    std::vector<std::string> rows;
    for (int height : kScreenHeights) {
        const std::string run = std::to_string(height);
        const std::string home = fnd::Sandbox::tmp() + "/" + run;
        SimRun r = runWalk(home, walk, height, kStart);
        ASSERT_EQ(r.status, 0) << run << "\n" << r.err;
        const std::string store = home + "/Library/.PrivateDoucment/Vovaro.sqlite";
        EXPECT_EQ(sqlite(store, "SELECT ZMODIFIEDSTATUS, ZMODIFIED FROM ZAPPPASSWORD;"), "2|1\n") << run;
        rows.push_back(rowsOf(store));
    }
    EXPECT_EQ(rows[0], rows[1]);
}

// New York's clock shows 01:00-02:00 twice on 5 November 2023. Samples at 01:30 (both times) and
// 02:30 with 3600 bytes between each: each 01:00 hour is a row of its own and the 02:00 hour has its
// half of the last stretch.
TEST(HalvernSim, TheRepeatedAutumnHourIsATrafficRowOfItsOwn) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + R"(alert "Allow"
background
foreground
clock
wait 5370
clock
background
foreground
traffic mobile 3600 0
wait 3600
clock
background
foreground
traffic mobile 3600 0
wait 3600
clock
background
foreground
)", height, "--start 2023-11-05T00:00:00 --tz America/New_York");
        ASSERT_EQ(r.status, 0) << r.err;
        // The samples' wall times as the script printed them: 01:29:xx EDT, EST, then 02:29:xx EST.
        const auto printed = lines(r.out);
        ASSERT_EQ(printed.size(), 4u) << r.out;
        EXPECT_NE(printed[1].find("T01:"), std::string::npos);
        EXPECT_NE(printed[2].find("T01:"), std::string::npos);
        EXPECT_NE(printed[2].find("-05:00"), std::string::npos);
        // Hourly rows (entity 7) by their start in UTC.
        auto hours = lines(ifData(home, "SELECT strftime('%H:%M', ZDATE + 978307200, 'unixepoch'), ZWWAN_IN FROM ZIF_DATA "
                                        "WHERE Z_ENT = 7 AND ZWWAN_IN > 0 ORDER BY ZDATE;"));
        ASSERT_EQ(hours.size(), 3u) << ifData(home, "SELECT * FROM ZIF_DATA WHERE Z_ENT = 7;");
        EXPECT_EQ(hours[0].substr(0, 6), "05:00|");  // 01:00 EDT
        EXPECT_EQ(hours[1], "06:00|3600");           // 01:00 EST
        EXPECT_EQ(hours[2].substr(0, 6), "07:00|");  // 02:00 EST
        EXPECT_EQ(ifData(home, "SELECT SUM(ZWWAN_IN) FROM ZIF_DATA WHERE Z_ENT = 7;"), "7200\n");
        EXPECT_EQ(ifData(home, "SELECT COUNT(*), SUM(ZWWAN_IN) FROM ZIF_DATA WHERE Z_ENT = 6;"), "1|7200\n");  // one day
    }
}

// A reboot ends the app and starts it again in the same run: its launch makes the second boot
// record, and the Wi-Fi bytes since boot start again from the new boot.
TEST(HalvernSim, ARebootRelaunchesTheApp) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + R"(alert "Allow"
traffic wifi 1000 0
background
foreground
traffic wifi 1000 0
background
foreground
wait 600
reboot
expect "骚扰拦截"
traffic wifi 500 0
background
foreground
)", height, kStart);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ifData(home, "SELECT COUNT(*) FROM ZBOOT;"), "2\n");
        EXPECT_EQ(ifData(home, "SELECT ZWIFI_IN FROM ZIF_DATA WHERE Z_ENT = 8 AND ZKEY = 'SUM_WIFI_TRAFFIC_SINCE_BOOT';"), "500\n");
    }
}

// The user sets the clock two hours ahead: the device's boot moment moves with it, as the kernel's
// does, so the next run of the device counts the time since boot on without the two hours, and
// its launch sees the boot moved and starts a boot record, as the app does on the phone.
TEST(HalvernSim, SettingTheClockMovesTheBootMomentWithIt) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        auto bootMoment = [&] {
            auto state = fnd::plist::readFile(home + "/Device/State.plist").value_or(fnd::Value());
            return std::stod(state["counters.boot"].asString("0"));
        };
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + "alert \"Allow\"\n", height, kStart);
        ASSERT_EQ(r.status, 0) << r.err;
        const double boot = bootMoment();
        r = runWalk(home, "clock set 2023-06-01T12:00:00\nwait 10\nbackground\nforeground\n", height,
                    "--start 2023-06-01T10:00:30 --tz Asia/Shanghai");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NEAR(bootMoment() - boot, 7200 - 30, 2);
        const int boots = std::stoi(ifData(home, "SELECT COUNT(*) FROM ZBOOT;"));
        // An hour later: 30 s, the 10 s waited and the hour between the runs since boot.
        r = runWalk(home, "background\nforeground\n", height, "--start 2023-06-01T13:00:10 --tz Asia/Shanghai");
        ASSERT_EQ(r.status, 0) << r.err;
        const double up = std::stod(ifData(home, "SELECT ZSEC_SINCE_BOOT FROM ZIF_DATA WHERE Z_ENT = 3 ORDER BY ZSEQUENCE DESC LIMIT 1;"));
        EXPECT_NEAR(up, 30 + 10 + 3600, 5);
        EXPECT_EQ(std::stoi(ifData(home, "SELECT COUNT(*) FROM ZBOOT;")), boots + 1);
    }
}
