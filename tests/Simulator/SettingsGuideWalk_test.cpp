// The status-bar logo's settings guide walked as a user walks it, on both phone sizes with the
// screen checked after every command: all eight pages opened from both rows in turn (the page
// strip moving from page to page), the guide closed by its close button and by a touch outside
// the rows.
#include "SimWalk.h"

namespace {

// Where the guide puts the buttons on the screen, and the first line of each page's text.
struct GuidePage {
    int x, y;
    const char* text;
};
const GuidePage kPages[] = {
    {55, 55, "设置 → 无线局域网"},   {125, 55, "启用3G"},         {195, 55, "设置 → 蓝牙"},
    {265, 55, "设置 → 飞行模式"},    {55, 137, "蜂窝移动网络 → 蜂窝移动数据"},   {125, 137, "设置 → 隐私 → 定位服务"},
    {195, 137, "设置 → 通用 → 自动锁定"}, {265, 137, "设置 → 亮度与墙纸"},
};

}  // namespace

TEST(HalvernSim, SettingsGuideOpensEveryPageFromBothRowsAndClosesByButtonAndOutside) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shots = fnd::Sandbox::tmp() + "/guide" + std::to_string(height);
        std::string walk = std::string(kFirstRunWalk) + "alert \"Allow\"\ntap 307 10\nwait 1\nexpect \"飞行模式\"\nshot " + shots +
                           "-rows.png\n";
        for (int page = 0; page < 8; ++page) {
            const GuidePage& p = kPages[page];
            walk += "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 1\nexpect \"" + p.text + "\"\n";
            // The page before has scrolled away.
            if (page > 0) walk += std::string("expectnot \"") + kPages[page - 1].text + "\"\n";
            walk += "shot " + shots + "-page" + std::to_string(page) + ".png\n";
            // A tap on the rows above the open page closes it.
            walk += "tap 160 60\nwait 1\nexpectnot \"" + std::string(p.text) + "\"\n";
        }
        walk += R"(# the close button
tap 305 25
wait 1
expectnot "飞行模式"
tap 307 10
wait 1
expect "飞行模式"
# a touch below the rows
tap 160 300
wait 1
expectnot "飞行模式"
shot )" + shots + "-closed.png\n";
        SimRun r = runWalk(home, walk, height);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        for (int page = 0; page < 8; ++page) EXPECT_TRUE(fs::exists(shots + "-page" + std::to_string(page) + ".png"));
    }
}
