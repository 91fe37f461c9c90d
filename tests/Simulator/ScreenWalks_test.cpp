// Screens walked as a user would: call interception, the vault entry and recordings, the traffic monitor.
#include "UI/Image.h"
#include "SimWalk.h"

namespace {

// Call interception as a user walks it (after answering the location question the first run asks): a number typed onto the black list is blocked, its
// history row places a call, a hang-up mode is set once the carrier agrees, and directory
// enquiries place the number.
const char* kCallInterceptionWalk = R"(
alert "Allow"
tap "骚扰拦截"
alert "添加"
alert "手动输入"
type "13912345678"
tap "确定"
expect "13912345678"
call 13912345678
hangup
tap "拦截记录"
expect "黑名单拦截"
tap "13912345678"
alert "拨打电话"
opened "tel://13912345678"
tap "模式"
tap "设置"
tap "来电拦截动作"
alert "提示空号"
carrier ok
back
tap "设置"
expect "提示空号"
back
back
swipe 250 300 50 300
tap "号码查询"
tap "归属地查询"
type "13912345678"
expect "广东"
expect "深圳"
shot walk.png
)";

}  // namespace

TEST(HalvernSim, CallInterceptionWalkLeavesTheNumberWhereSqlite3FindsIt) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        std::string home = fnd::Sandbox::tmp() + "/phone-" + std::to_string(height);
        std::string shot = fnd::Sandbox::tmp() + "/walk-" + std::to_string(height) + ".png";
        std::string walk = std::string(kFirstRunWalk) + kCallInterceptionWalk;
        walk.replace(walk.find("shot walk.png"), 13, "shot " + shot);
        SimRun r = runWalk(home, walk, height);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ui::Image::imageWithContentsOfFile(shot));

        const std::string database = home + "/Library/CallIntercepter/CallIntercepter.sqlite";
        EXPECT_EQ(sqlite(database, "SELECT CIListType, JoinWay FROM BlackAndWhiteList WHERE PhoneNumber = '13912345678';"),
                  "100|来自手工输入\n");
        EXPECT_EQ(sqlite(database, "SELECT InterceptType, HasRead FROM CIHistoryList;"), "黑名单拦截|YES\n");

        // The next launch keeps the mode; without signal no forwarding is asked, and on a telecom SIM
        // a refused request leaves the mode in force.
        SimRun next = runWalk(home, R"(
tap "骚扰拦截"
tap "设置"
signal airplane
tap "来电拦截动作"
expect "没有信号！"
alert "我知道了"
signal on
sim telecom
tap "来电拦截动作"
alert "提示停机"
expect "电信用户须知"
alert "去设置"
expect "提示停机"
carrier error
expect "提示空号"
)", height);
        EXPECT_EQ(next.status, 0) << next.err;
    }
}

namespace {

// After the vault's first entry (kVaultRegistration): a later entry with a wrong and a right
// password.
const char* kVaultEntryWalk = R"(expect "加密隐私照片"
shot vault.png
background
foreground
tap "隐私空间"
type "654321"
tap "进入"
expect "密码错误"
type "\b\b\b\b\b\b123456"
tap "进入"
wait 3
expect "保存私密录音"
)";

// The traffic monitor on a new phone: the overlay of its first opening, a plan of 500 MB entered on
// the settings' number box (its confirm is a picture, tapped where it lies), then 50 MB of mobile
// data used: the dial reads 10 %.
const char* kTrafficWalk = R"(
alert "Allow"
traffic mobile 1000 0
tap "流量监控"
# the first-run guide comes first; skipped
expect "完成设置"
tap "跳 过"
wait 4
tap 160 300
tap "设置"
tap "套餐流量"
type "500"
tap 223 188
expect "500.00"
back
traffic mobile 52428800 0
wait 4
back
tap "流量监控"
expect "0 1 0"
expect "50"
wait 3
shot traffic.png
)";

}  // namespace

TEST(HalvernSim, VaultEntryWalkRegistersThenLogsIn) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        std::string home = fnd::Sandbox::tmp() + "/phone-" + std::to_string(height);
        std::string shot = fnd::Sandbox::tmp() + "/vault-" + std::to_string(height) + ".png";
        std::string walk = std::string(kFirstRunWalk) + kVaultRegistration + kVaultEntryWalk;
        walk.replace(walk.find("shot vault.png"), 14, "shot " + shot);
        SimRun r = runWalk(home, walk, height);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ui::Image::imageWithContentsOfFile(shot));

        // The password and the question hold across launches: the next entry asks for the password.
        SimRun next = runWalk(home, R"(
tap "隐私空间"
expect "忘记密码"
type "123456"
tap "进入"
wait 3
expect "记录私密笔记"
)", height);
        EXPECT_EQ(next.status, 0) << next.err;
    }
}

TEST(HalvernSim, TrafficWalkSetsThePlanAndTheDialFollowsTheUse) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        std::string home = fnd::Sandbox::tmp() + "/phone-" + std::to_string(height);
        std::string shot = fnd::Sandbox::tmp() + "/traffic-" + std::to_string(height) + ".png";
        std::string walk = std::string(kFirstRunWalk) + kTrafficWalk;
        walk.replace(walk.find("shot traffic.png"), 16, "shot " + shot);
        SimRun r = runWalk(home, walk, height);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ui::Image::imageWithContentsOfFile(shot));
    }
}

// After the entry: a tone recorded from the Audio row and a note saved from the Notes row, both in
// their lists.
TEST(HalvernSim, VaultAudioAndNotesWalkRecordsAndSaves) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        std::string home = fnd::Sandbox::tmp() + "/phone-" + std::to_string(height);
        std::string shot = fnd::Sandbox::tmp() + "/notes-" + std::to_string(height) + ".png";
        std::string walk = std::string(kFirstRunWalk) + kVaultRegistration + kVaultEntryWalk;
        walk.replace(walk.find("shot vault.png"), 14, "");
        walk += "mic tone 440\n"
                "tap \"录音\"\n"
                "tap \"添加录音\"\n"
                "tap \"开始录音\"\n"
                "wait 3\n"
                "tap \"停止录音\"\n"
                "wait 1\n"
                "alert \"我知道了\"\n"
                "expect \"录音1\"\n"
                "back\n"
                "tap \"笔记\"\n"
                "tap \"添加笔记\"\n"
                "tap 160 109\n"
                "type \"milk\"\n"
                "tap \"保存\"\n"
                "wait 1\n"
                "alert \"我知道了\"\n"
                "expect \"milk\"\n"
                "shot " + shot + "\n";
        SimRun r = runWalk(home, walk, height);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ui::Image::imageWithContentsOfFile(shot));
    }
}
