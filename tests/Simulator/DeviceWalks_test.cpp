// The simulated device driving the app: interface counters, the earlier traffic monitor, location, a blocked call.
#include "AppShell/SysUtils.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "Foundation/PropertyList.h"
#include "NetworkTraffic/IFUtil.h"
#include "SimWalk.h"

TEST(HalvernSim, SimulatedCountersWrapAndRebootAndTheEngineReadsThem) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runScript(home, "traffic wifi 4294967000 10\ntraffic wifi 1296 5\ntraffic mobile 7 8\n");
    ASSERT_EQ(r.status, 0) << r.err;
    SysUtils::Paths saved = SysUtils::paths(), p = saved;
    p.sys = home + "/.simulator/sys";
    SysUtils::setPaths(p);
    auto read = [] {
        std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> m;
        for (auto& c : IFUtil::sharedObject().interfaceCounters().value_or(std::vector<IFUtil::InterfaceCounters>{}))
            m[c.name] = {c.received, c.sent};
        return m;
    };
    using Counters = std::map<std::string, std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(read(), (Counters{{"wl0", {1000, 15}}, {"ww0", {7, 8}}}));
    auto bootOf = [&] { return fnd::plist::readFile(home + "/Device/State.plist").value_or(fnd::Value())["counters.boot"].asString(""); };
    std::string firstBoot = bootOf();
    EXPECT_FALSE(firstBoot.empty());

    r = runScript(home, "traffic mobile 1 1\n");  // the device kept running between the runs
    EXPECT_EQ(read(), (Counters{{"wl0", {1000, 15}}, {"ww0", {8, 9}}}));
    EXPECT_EQ(bootOf(), firstBoot);
    r = runScript(home, "wait 5\nreboot\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(), (Counters{{"wl0", {0, 0}}, {"ww0", {0, 0}}}));
    EXPECT_NE(bootOf(), firstBoot);
    SysUtils::setPaths(saved);

    r = runScript(home, "reboot\n", "--counters real");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("needs the simulated counters"), std::string::npos) << r.err;
}


// A new sandbox that holds the earlier traffic monitor's folder (plan 100 MB, 30 MB used, billing
// day 1, days of this month in its day file): the first run takes it over, the traffic tile shows
// 70 % left; 10 MB of mobile data later, samples on the way to the background and back bring it
// to 60 %.
TEST(HalvernSim, TheEarlierTrafficMonitorIsTakenOverAndTheTileFollowsTheMonth) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    const std::string gen = std::string(HALVERN_BINARY_DIR) + "/tools/traffic-legacygen --home '" + home +
                            "' --plan 100 --used 30 --billing-day 1 --days 8 --last-day 2014-03-08T00:00:00"
                            " --tz Asia/Shanghai";
    ASSERT_EQ(std::system(gen.c_str()), 0);
    SimRun r = runWalk(home, std::string(kFirstRunWalk) + R"(expect "70"
traffic mobile 10485760 0
background
foreground
wait 2
background
foreground
expect "60"
)", 480, "--start 2014-03-09T08:00:00 --tz Asia/Shanghai");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sqlite(home + "/Library/NetworkTraffic/NetworkTraffic.sqlite", "SELECT COUNT(*) FROM ZGLOBAL"), "0\n");

    // The next start of the same build takes nothing over again.
    ASSERT_EQ(std::system((gen + " >/dev/null 2>&1").c_str()), 256);  // the store is there already
    r = runWalk(home, "expect \"60\"\n", 568, "--start 2014-03-09T09:00:00 --tz Asia/Shanghai");
    EXPECT_EQ(r.status, 0) << r.err;
}

// The app asks once for its location permission; the answer, the services switch and the place
// stay with the device from run to run, and drive the recorder's samples.
TEST(HalvernSim, LocationServicesPermissionAndPlaceDriveTheRecorder) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    const std::string store = home + "/Library/IFData.sqlite";
    const std::string located = "SELECT COUNT(*) FROM ZIF_DATA WHERE ZLATITUDE IS NOT NULL";
    SimRun r = runWalk(home, std::string(kFirstRunWalk) + R"(expect "想使用您当前的位置"
alert "Allow"
wait 20
location 31.2304 121.4737
)", 480);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sqlite(store, located), "1\n");
    auto state = fnd::plist::readFile(home + "/Device/State.plist").value_or(fnd::Value());
    EXPECT_EQ(state["permission.location"].asString(""), "granted");

    // The next run keeps the permission and the place: the samples of the activation and of
    // monitoring in the background are located without a question.
    r = runWalk(home, "wait 20\nbackground\nforeground\nlocationservices off\n", 568);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(std::stoi(sqlite(store, located)), 1);
    EXPECT_EQ(fnd::plist::readFile(home + "/Device/State.plist").value_or(fnd::Value())["locationservices"].asString(""), "off");

    r = runScript(home, "revoke location\nlocationservices on\nbackground\nforeground\nexpect \"想使用您当前的位置\"\n");
    EXPECT_EQ(r.status, 1);  // decided: no question
}

// The first-run guide sets a plan of 500 MB; on the next launch traffic is recorded where the
// phone is, seen in the month history from the home screen, its day opened on the usage map, and
// the no-network alert once the network goes. (Samples of the launch that granted the permission
// carry no place, so the located use comes on the next one.)
TEST(HalvernSim, TrafficGuideAndHistoryWalkOpensTheDaysMapAndSaysWhenThereIsNoNetwork) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string screen = std::to_string(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone-" + screen;
        const std::string options = "--start 2014-03-09T09:00:00 --tz Asia/Shanghai";
        const std::string shots = fnd::Sandbox::tmp() + "/" + screen;
        SimRun first = runWalk(home, std::string(kFirstRunWalk) + R"walk(grant location
location 39.9042 116.4074
traffic mobile 1000 0
tap "流量监控"
expect "完成设置"
tap "套餐流量"
type "500"
# the number box's confirm
tap 223 188
expect "500.00"
shot )walk" + shots + R"walk(-guide.png
tap "完成设置"
wait 4
expect "套餐流量"
# the home screen's first-opening cover
tap 160 300
)walk", height, options);
        ASSERT_EQ(first.status, 0) << first.err;
        SimRun r = runWalk(home, R"walk(traffic mobile 5242880 0
wait 11
location 39.9050 116.4080
# an activation takes a sample where the phone is
background
foreground
tap "流量监控"
wait 4
tap "历史流量"
expect "5.00"
# today's row, the newest
tap 160 272
expect "流量地图"
wait 1
# the pin's callout, a little above the map's middle
tap 168 )walk" + std::string(height == 480 ? "250" : "294") + R"walk(
expect "2G/3G: 5.00 MB"
shot )walk" + shots + R"walk(-map.png
back
expectnot "流量地图"
network none
tap 160 272
expect "请检查网络连接后重试"
alert "确定"
expectnot "流量地图"
network auto
back
expect "历史流量"
)walk", height, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(shots + "-map.png"));
    }
    // The plan stayed: the guide is not shown again.
    SimRun again = runWalk(fnd::Sandbox::tmp() + "/phone-480", "tap \"流量监控\"\nexpectnot \"完成设置\"\n", 480);
    EXPECT_EQ(again.status, 0) << again.err;
}

// The screens nothing in the app opens, through the test screen: today's day detail and the
// warning frequency.
TEST(HalvernSim, TrafficTestScreenOpensTheDayDetailAndTheWarningFrequency) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone-" + std::to_string(height);
        SimRun first = runWalk(home, kFirstRunWalk, height);
        ASSERT_EQ(first.status, 0) << first.err;
        SimRun r = runWalk(home, R"walk(grant location
traffic mobile 3145728 0
background
foreground
tap "Day detail"
expect "3.00"
expect "定位"
back
tap "Warning frequency"
tap "不提醒"
expect "Warning frequency"
)walk", height, "--start 2014-03-09T09:00:00 --tz Asia/Shanghai --test-screen traffic-history", kSimWithTestScreens);
        ASSERT_EQ(r.status, 0) << r.err;
    }
}

TEST(HalvernSim, ABlockedCallIsHungUpAndRecorded) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        // Mode and list go in through the engine's own stores, in the script's sandbox.
        std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        std::string mine = fnd::Sandbox::root();
        ASSERT_EQ(runWalk(home, kFirstRunWalk, height).status, 0);
        fnd::Sandbox::setRoot(home);
        CISettings::setObject(0, kCIInterceptMode);
        CIDataManager::shareCallIntercepterData().addContatct(
            std::make_shared<fnd::Dictionary>(fnd::Dictionary{
                {"PhoneNumber", "13912345678"}, {"JoinWay", kCIJoinWayHandWork}, {"JoinTime", 1.5e9}}),
            kCIListTypeBlack);
        fnd::Sandbox::setRoot(mine);

        SimRun r = runWalk(home, "call 13912345678\nwait 1\ncall 13800000000\nwait 1\nhangup\n", height);
        ASSERT_EQ(r.status, 0) << r.err;
        fnd::Sandbox::setRoot(home);
        auto& store = CIDataManager::shareCallIntercepterData();
        EXPECT_EQ(store.timesOfCIAllHistoryList(), 1);
        EXPECT_EQ(store.numberOfTotalUnreadHistoryItems(), 1);
        fnd::Sandbox::setRoot(mine);
    }
}
