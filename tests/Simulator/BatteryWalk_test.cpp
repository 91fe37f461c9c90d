// The battery care screens walked as a user would, on both screen heights, and the simulated
// battery that the script sets and the next run still has.
#include "SimWalk.h"

namespace {

// From the home panel's second page: a charge from half, the promotion closed; the settings with
// the quiet hours' and the battery age's pickers and the full-charge reminder switched off and on
// again; the five care tips; a full battery reached through trickle charging, which the reminder
// announces. Each screen is given a moment to settle, so the screen check sees it.
const char* kBatteryWalk = R"(
battery 50 charging
swipe 250 250 50 250
tap "电池管家"
wait 1
tap "关闭"
wait 10
expect "预计充满还需"
expect "50%"
expect "快速充电"
tap "设置"
wait 1
expect "免打扰时段"
expect "23:00 至 08:00"
tap "免打扰时段"
wait 1
tap 160 120
wait 1
tap "电池已使用时间"
wait 1
expect "半年到一年"
tap 160 120
wait 1
# the full-charge reminder's switch
tap 258 137
wait 1
tap 258 137
wait 1
back
wait 1
tap "电池保养"
wait 1
expect "新电池不用激活"
swipe 250 200 50 200
wait 1
expect "别等没电再充"
swipe 250 200 50 200
wait 1
swipe 250 200 50 200
wait 1
swipe 250 200 50 200
wait 1
expect "长期不用存半电"
back
wait 1
battery 100 unplugged
wait 10
battery 100 charging
wait 10
expect "涓流充电"
battery 100 full
wait 1
expect "电池已充满，可以拔下充电器了。"
alert "我知道了"
wait 10
expect "预计可用时间"
expect "100%"
shot battery.png
)";

}  // namespace

TEST(HalvernSim, BatteryWalkDrawsEveryScreenWithItsPicturesAndTexts) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shot = fnd::Sandbox::tmp() + "/battery" + std::to_string(height) + ".png";
        std::string walk = std::string(kFirstRunWalk) + "alert \"Allow\"\n" + kBatteryWalk;
        walk.replace(walk.find("shot battery.png"), 16, "shot " + shot);
        SimRun r = runWalk(home, walk, height, "--start 2014-03-09T09:00:00 --tz Asia/Shanghai");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slurpFile(shot).substr(1, 3), "PNG");
    }
}

TEST(HalvernSim, TheBatteryStaysAsTheScriptLeftIt) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string phone = home + std::to_string(height);
        SimRun first = runWalk(phone, std::string(kFirstRunWalk) + "alert \"Allow\"\nbattery 80 unplugged\n", height);
        ASSERT_EQ(first.status, 0) << first.err;
        SimRun next = runWalk(phone, "swipe 250 250 50 250\ntap \"电池管家\"\nexpect \"80%\"\nexpect \"预计可用时间\"\n", height);
        EXPECT_EQ(next.status, 0) << next.err;
    }

    // The machine's own battery takes no script orders.
    SimRun real = runScript(home, "battery 50 charging\n", "--battery real");
    EXPECT_EQ(real.status, 1);
    EXPECT_NE(real.err.find("battery needs the simulated battery"), std::string::npos) << real.err;
    SimRun bad = runScript(home, "quit\n", "--battery solar");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("--battery takes real or sim"), std::string::npos) << bad.err;
}
