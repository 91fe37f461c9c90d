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
alert "Manual input"
type "13912345678"
tap "确定"
expect "13912345678"
call 13912345678
hangup
tap "History"
expect "黑名单拦截"
tap "13912345678"
alert "Make Call"
opened "tel://13912345678"
tap "Mode"
tap "Settings"
tap "来电拦截动作"
alert "AlertEmptyPhoneNum"
carrier ok
back
tap "Settings"
expect "AlertEmptyPhoneNum"
back
back
swipe 250 300 50 300
tap "号码查询"
tap "Attributed Area"
type "13912345678"
expect "广东"
expect "深圳"
shot walk.png
)";

}  // namespace

TEST(HalvernSim, CallInterceptionWalkLeavesTheNumberWhereSqlite3FindsIt) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    std::string shot = fnd::Sandbox::tmp() + "/walk.png";
    std::string walk = std::string(kFirstRunWalk) + kCallInterceptionWalk;
    walk.replace(walk.find("shot walk.png"), 13, "shot " + shot);
    SimRun r = runScript(home, walk);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream png(shot, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    const std::string database = home + "/Library/CallIntercepter/CallIntercepter.sqlite";
    EXPECT_EQ(sqlite(database, "SELECT CIListType, JoinWay FROM BlackAndWhiteList WHERE PhoneNumber = '13912345678';"),
              "100|来自手工输入\n");
    EXPECT_EQ(sqlite(database, "SELECT InterceptType, HasRead FROM CIHistoryList;"), "黑名单拦截|YES\n");

    // The next launch keeps the mode; without signal no forwarding is asked, and on a telecom SIM
    // a refused request leaves the mode in force.
    SimRun next = runScript(home, R"(
tap "骚扰拦截"
tap "Settings"
signal airplane
tap "来电拦截动作"
expect "No signal!"
alert "I have known"
signal on
sim telecom
tap "来电拦截动作"
alert "PhoneServiceOff"
expect "Telecom User Information"
alert "Open to set"
expect "PhoneServiceOff"
carrier error
expect "AlertEmptyPhoneNum"
)");
    EXPECT_EQ(next.status, 0) << next.err;
}

namespace {

// The vault's first entry: a password typed twice, the suggested question answered, the door; then
// a later entry with a wrong and a right password.
const std::string kVaultEntryWalk = std::string(kVaultSetUpWalk) + R"(expect "Encrypt Privacy Pic"
shot vault.png
background
foreground
tap "隐私空间"
type "654321"
tap "Enter"
expect "Wrong Password"
type "\b\b\b\b\b\b123456"
tap "Enter"
wait 3
expect "Save Audio"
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
tap "Setting"
tap "Month Traffic"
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
    std::string home = fnd::Sandbox::tmp() + "/phone";
    std::string shot = fnd::Sandbox::tmp() + "/vault.png";
    std::string walk = std::string(kFirstRunWalk) + kVaultEntryWalk;
    walk.replace(walk.find("shot vault.png"), 14, "shot " + shot);
    SimRun r = runScript(home, walk);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
    std::ifstream png(shot, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // The password and the question hold across launches: the next entry asks for the password.
    SimRun next = runScript(home, R"(
tap "隐私空间"
expect "Forget password"
type "123456"
tap "Enter"
wait 3
expect "Record Notes"
)");
    EXPECT_EQ(next.status, 0) << next.err;
}

TEST(HalvernSim, TrafficWalkSetsThePlanAndTheDialFollowsTheUse) {
    for (const char* screen : {"480", "568"}) {
        std::string home = fnd::Sandbox::tmp() + "/phone-" + screen;
        std::string shot = fnd::Sandbox::tmp() + "/traffic-" + screen + ".png";
        std::string walk = std::string(kFirstRunWalk) + kTrafficWalk;
        walk.replace(walk.find("shot traffic.png"), 16, "shot " + shot);
        SimRun r = runScript(home, walk, std::string("--screen ") + screen);
        ASSERT_EQ(r.status, 0) << screen << ": " << r.err;
        EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
        std::ifstream png(shot, std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << screen;
    }
}

// After the entry: a tone recorded from the Audio row and a note saved from the Notes row, both in
// their lists.
TEST(HalvernSim, VaultAudioAndNotesWalkRecordsAndSaves) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    std::string shot = fnd::Sandbox::tmp() + "/notes.png";
    std::string walk = std::string(kFirstRunWalk) + kVaultEntryWalk;
    walk.replace(walk.find("shot vault.png"), 14, "");
    walk += "mic tone 440\n"
            "tap \"Audio\"\n"
            "tap \"Add Audio\"\n"
            "tap \"Begin Recording\"\n"
            "wait 3\n"
            "tap \"Stop Recording\"\n"
            "wait 1\n"
            "alert \"I know it\"\n"
            "expect \"Audio1\"\n"
            "back\n"
            "tap \"Notes\"\n"
            "tap \"Add Notes\"\n"
            "tap 160 109\n"
            "type \"milk\"\n"
            "tap \"Save\"\n"
            "wait 1\n"
            "alert \"I know it\"\n"
            "expect \"milk\"\n"
            "shot " + shot + "\n";
    SimRun r = runScript(home, walk);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
    EXPECT_TRUE(ui::Image::imageWithContentsOfFile(shot));
}
