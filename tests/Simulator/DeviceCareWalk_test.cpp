// The device care tools walked as a user would, on both screen heights with the screen check: the
// disk scan on a phone with 2 GiB free, the memory accelerator, a shake that wins the prize draw,
// the system information, the disk-clean help, the tips and the winning records; and the device
// facts the script sets, which the next run still has.
#include "SimWalk.h"

namespace {

const char* kDeviceCareWalk = R"(
disk 2G 16G
memory 60M 512M
swipe 250 250 50 250
tap "空间扫描"
wait 2
expect "1024张"
shot SHOT-disk.png
tap "磁盘清理方法"
wait 1
expect "照片和视频最占空间"
swipe 250 200 50 200
wait 1
shot SHOT-help.png
back
back
tap "系统信息"
wait 1
expect "iPhone 4S"
shot SHOT-system.png
back
swipe 50 250 250 250
tap "手机加速"
wait 120
tap "一键加速"
wait 5
expect "加速1%"
shot SHOT-memory.png
back
prize win "ABC123"
shake
wait 6
expect "ABC123"
shot SHOT-prize.png
tap "中奖记录"
wait 1
expect "摇一摇幸运抽奖"
tap "摇一摇幸运抽奖"
wait 1
expect "ABC123"
back
back
tap "提高分数"
wait 1
shot SHOT-tips.png
back
)";

}  // namespace

TEST(HalvernSim, DeviceCareWalkDrawsEveryScreenWithItsPicturesAndTexts) {
    for (const int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shots = fnd::Sandbox::tmp() + "/shots" + std::to_string(height);
        fs::create_directories(shots);
        std::string walk = std::string(kDeviceCareWalk);
        for (auto at = walk.find("SHOT-"); at != std::string::npos; at = walk.find("SHOT-", at)) walk.replace(at, 5, shots + "/");
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + "alert \"Allow\"\n" + walk, height, {}, kSim, true);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* shot : {"disk", "help", "system", "memory", "prize", "tips"})
            EXPECT_EQ(slurpFile(shots + "/" + shot + ".png").substr(1, 3), "PNG") << shot;
    }
}

// A won draw's page holds the prize form: the winner types a name and a number into the page's
// fields and sends it, which brings the close and share buttons; the winning records show the
// time in the phone's region format (Chinese unless --locale says otherwise), and the page closes.
TEST(HalvernSim, TheWinnerFillsAndSendsThePrizeFormAndClosesThePage) {
    const char* walk = R"(prize win "ABC123"
shake
wait 6
expectnot "关闭"
tap "请填写领奖人姓名"
type "张三"
tap "请填写手机号码"
type "13912345678"
tap "提交"
wait 2
expect "凭兑奖码领取奖品"
tap "中奖记录"
wait 1
expect "DATE"
tap "摇一摇幸运抽奖"
wait 1
expect "DATE"
back
back
tap "关闭"
wait 1
expect "骚扰拦截"
)";
    struct Case {
        const char* options;
        const char* date;
    } cases[] = {{"", "2026-3-2 上午10:00"}, {"--locale en_US", "Mar 2, 2026 10:00"}};
    for (const int height : kScreenHeights) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(height) + " " + c.options);
            const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height) + c.options;
            std::string script = std::string(kFirstRunWalk) + "alert \"Allow\"\n" + walk;
            for (auto at = script.find("DATE"); at != std::string::npos; at = script.find("DATE", at)) script.replace(at, 4, c.date);
            SimRun r = runWalk(home, script, height, std::string("--start 2026-03-02T10:00:00 --tz Asia/Shanghai ") + c.options, kSim, true);
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
}

TEST(HalvernSim, TheDeviceFactsStayAsTheScriptLeftThemAndBadOnesAreRefused) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun first = runScript(home, std::string(kFirstRunWalk) + "alert \"Allow\"\ndisk 1G 16G\nmusic 1500\ntilt 0 0 -1\n");
    ASSERT_EQ(first.status, 0) << first.err;
    SimRun next = runScript(home, "swipe 250 250 50 250\ntap \"空间扫描\"\nwait 2\nexpect \"512张\"\nexpect \"剩余空间：1024M\"\n");
    EXPECT_EQ(next.status, 0) << next.err;

    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"disk 3G 2G", "disk takes FREE TOTAL"},   {"memory 60Q 512M", "memory takes FREE TOTAL"},
        {"music -3", "music takes COUNT"},         {"tilt 0 0", "tilt takes X Y Z"},
        {"prize win", "prize takes win \"CODE\""}, {"prize win \"X\"", "the prize-draw service is not running"},
    };
    for (const Case& c : cases) {
        SimRun bad = runScript(home, std::string(c.line) + "\n");
        EXPECT_EQ(bad.status, 1) << c.line;
        EXPECT_NE(bad.err.find(c.reason), std::string::npos) << c.line << ": " << bad.err;
    }
}

// Page counts past 32 bits are clipped as the machine's own figures are, never wrapped: 2^61
// bytes free of 2^62 leave the most a counter holds (just under 32T), not nothing.
TEST(HalvernSim, MemoryFiguresPastThirtyTwoBitPageCountsAreClipped) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runScript(home, std::string(kFirstRunWalk) + "alert \"Allow\"\nmemory 2097152T 4194304T\nswipe 250 250 50 250\n"
                                                            "tap \"系统信息\"\nwait 1\nswipe 160 400 160 300\nwait 1\nswipe 160 400 160 300\nwait 1\n"
                                                            "expect \"4.0E\"\nexpect \"32T\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
}
