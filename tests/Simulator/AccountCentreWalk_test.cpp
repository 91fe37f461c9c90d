// The account centre's screens in the simulator, with its loopback account service: a legacy
// account logs in, is led through the tour and activated with a text-message code (the mode chosen
// on the action sheet with `alert`), and the reset screen's link opens the web site's reset page.
#include "SimWalk.h"

// On the login screen: the account alice logs in with her password secret1.
const char* const kLogInAsAlice = R"(tap "用户名/邮箱/手机号"
type "alice"
tap "请输入6-20位密码"
type "secret1"
tap "登   录"
wait 2
)";

TEST(AccountCentreWalk, ActivateALegacyAccountAndOpenTheResetPage) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shot = fnd::Sandbox::tmp() + "/done" + std::to_string(height) + ".png";
        SimRun run = runWalk(home, R"(account legacy 13900000001 oldpass
tap "Log in"
tap "用户名/邮箱/手机号"
type "13900000001"
tap "请输入6-20位密码"
type "oldpass"
tap "登   录"
tap "立即激活"
tap "提交手机号码"
alert "激活并注册"
tap "短信校验码"
smscode
tap "一步激活Velto账号"
expect "请为激活的账号设置一个用户名，以后可以用它登录。"
tap "跳过"
expect "您已成功激活账号"
expect "13900000001+Halvern原密码"
shot )" + shot + R"(
tap "确定"
expect "Logged in: 13900000001"
tap "Log in"
tap "找回密码"
expect "请输入要重置密码的账号。"
tap 220 257
opened "http://web.halvern.test/findpwd/"
)",
                             height,
                             "--start 2014-03-09T08:00:00 --tz Asia/Shanghai --test-screen account-centre "
                             "--server accountweb=http://web.halvern.test/",
                             kSimWithTestScreens, true);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(shot));
        EXPECT_EQ(sqlite(home + "/Services/Cloud.sqlite", "SELECT legacy, active, phone FROM users"), "0|1|13900000001\n");
    }
}

// A refused password change tells why in the strip at the top of the screen, which leaves the
// form's rows in view: the screen check finds nothing covered.
TEST(AccountCentreWalk, ARefusedPasswordChangeSaysWhyAboveTheForm) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun run = runWalk(home, R"(account central alice secret1 13900000002
tap "Log in"
)" + std::string(kLogInAsAlice) + R"(tap "Change password"
wait 1
tap "请输入原密码"
type "wrong12"
tap "请输入新密码"
type "newpass9"
tap "请再次输入密码"
type "newpass9"
tap "提交新密码"
wait 1
expect "账号或密码错误"
expect "原密码:"
)",
                             height, "--start 2014-03-09T08:00:00 --tz Asia/Shanghai --test-screen account-centre",
                             kSimWithTestScreens, true);
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

// A password change that succeeds, from the backup home's account row: the keyboard goes away as
// the request goes out and the form under the overlay is dimmed, so the overlay that tells the
// change was made (for a moment, before the screen returns to the account's page) cuts through no
// label.
TEST(AccountCentreWalk, TheOverlayOfADonePasswordChangeCoversNoLabelInPart) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shot = fnd::Sandbox::tmp() + "/changed" + std::to_string(height) + ".png";
        SimRun run = runWalk(home, std::string(kFirstRunWalk) + R"(alert "Allow"
account central alice secret1 13900000002
tap "通讯录备份"
wait 1
tap "账号管理"
wait 1
)" + kLogInAsAlice + R"(tap "当前账号"
wait 1
tap "修改密码"
wait 1
tap "请输入原密码"
type "secret1"
tap "请输入新密码"
type "newpass9"
tap "请再次输入密码"
type "newpass9"
tap "提交新密码"
wait 0.5
expect "密码已修改"
shot )" + shot + R"(
wait 2
expectnot "密码已修改"
expect "注销"
)",
                             height, "--start 2014-03-09T08:00:00 --tz Asia/Shanghai", kSim, true);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(shot));
    }
}
