// Every reachable screen walked as a new user would, on both phone sizes, with the screen checked
// after every command (no missing picture or text, no fixed text cut or covered, every text
// readable): the home panel with its settings, about and settings-guide pages and the status bar's
// states; call interception's modes, lists, settings and yellow pages; the vault from its
// registration to its recordings and notes, its settings and a wrong password (the password keeper
// has its own walk in Scripts_test.cpp); the traffic monitor from its first-run guide to its
// history and settings.
#include "Foundation/Bundle.h"
#include "Kit/LoopbackService.h"
#include "SimWalk.h"

namespace {

const char* kHomeTour = R"(alert "Allow"
swipe 250 250 30 250
wait 1
tap "防盗报警"
wait 1
tap "关闭"
wait 3
swipe 30 250 250 250
wait 1
tap "Settings"
wait 1
tap "背景图片选择"
wait 1
back
wait 1
back
wait 1
tap "About"
wait 1
tap "软件许可协议"
wait 1
back
wait 1
tap "检查更新"
wait 2
expect "您当前使用的Halvern是最新的版本。"
alert "我知道了"
back
wait 1
tap 307 10
wait 1
tap 45 52
wait 1
tap 115 52
wait 1
tap 185 52
wait 1
tap 255 52
wait 1
tap 45 134
wait 1
tap 115 134
wait 1
tap 185 134
wait 1
tap 255 134
wait 1
tap 307 10
wait 1
signal airplane
battery 10 unplugged
sim none
signal on
battery 80 charging
)";

const char* kCallInterceptionTour = R"(alert "Allow"
contact "Li Lei" 13800138000
grant contacts
tap "骚扰拦截"
alert "取消"
tap "只接受白名单"
wait 1
alert "取消"
tap "只接受联系人"
wait 1
tap "拦截全部来电"
wait 1
tap "关闭拦截来电"
wait 1
alert "确认"
wait 1
tap "只拦截黑名单"
wait 1
alert "取消"
tap "黑名单"
tap "添加"
alert "手动输入"
type "13912345678"
tap "确定"
tap "添加"
alert "从通讯录添加"
tap "Cancel"
tap "白名单"
tap "拦截记录"
call 13912345678
hangup
call 13800000000
hangup
tap "模式"
tap "设置"
tap "来电拦截动作"
alert "取消"
back
back
swipe 250 300 50 300
wait 1
tap "号码查询"
tap "票务"
back
tap "金融"
back
tap "生活"
back
tap "运营商"
back
tap "酒店"
back
)";

const char* kVaultTour = R"(tap "设置"
wait 1
tap 160 105
wait 1
type "1"
tap "ABC"
type "x"
back
wait 1
tap "修改密保问题"
wait 1
back
wait 1
back
wait 1
mic tone 440
tap "录音"
wait 1
tap "添加录音"
wait 1
tap "开始录音"
wait 2
tap "停止录音"
wait 1
alert "我知道了"
wait 1
back
wait 1
tap "笔记"
wait 1
tap "添加笔记"
wait 1
tap 160 109
type "milk"
tap "保存"
wait 1
alert "我知道了"
wait 1
back
wait 1
back
wait 1
tap "隐私空间"
wait 1
type "999999"
tap "进入"
tap "忘记密码"
wait 1
type "red\n"
back
wait 1
type "\b\b\b\b\b\b123456"
tap "进入"
wait 3
alert "我知道了"
)";

const char* kTrafficTour = R"(alert "Allow"
grant location
traffic mobile 1000 0
tap "流量监控"
expect "完成设置"
tap "套餐流量"
type "500"
tap "确认"
tap "本月已用"
type "20"
tap "确认"
tap "完成设置"
wait 4
expectnot "手机重启过，流量统计可能有偏差，手动校准一下吧"
tap 160 300
traffic mobile 5242880 0
wait 11
tap "历史流量"
wait 1
tap 160 272
wait 1
back
wait 1
tap "设置"
wait 1
tap "短信查询"
wait 1
back
wait 1
back
wait 1
# over the plan: the figures and the banner in the warning colours
traffic mobile 629145600 0
wait 4
back
wait 1
tap "流量监控"
wait 14
expect "已超出"
back
wait 1
)";

// Runs the tour after the first run on both heights, each on a phone of its own.
void tour(const std::string& name, const std::string& walk, const std::string& options = {}) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(name + " at " + std::to_string(height));
        const std::string home = fnd::Sandbox::tmp() + "/" + name + "-" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + walk, height, options);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

}  // namespace

// The manual update check answers from the version file: here one naming the running version,
// sent a moment later in real time, which the script's wait lets arrive.
TEST(HalvernSim, HomeTourWithAboutUpdateCheckAndSettingsGuide) {
    svc::LoopbackService versions;
    const std::string file = "major=" + fnd::Bundle::main().shortVersionString() + "\r\nurl=http://127.0.0.1/halvern\r\n";
    versions.on("GET", "/trelvane/ios/enterprise/QuorlEnterpriseVersion.ini", [file](const svc::RecordedRequest&) {
        svc::Reply r = svc::Reply::text(file);
        r.delay = std::chrono::milliseconds(300);
        return r;
    });
    ASSERT_TRUE(versions.start());
    tour("home", kHomeTour, "--server version=" + versions.baseURL());
}

TEST(HalvernSim, CallInterceptionTour) { tour("calls", kCallInterceptionTour); }

// After the first entry; the keeper is walked by KeeperWalkFromTheVault... (Scripts_test).
TEST(HalvernSim, VaultTour) { tour("vault", std::string(kVaultRegistration) + kVaultTour); }

// A brand-new phone's traffic monitor shows no notice of traffic lost at a reboot.
TEST(HalvernSim, TrafficTour) { tour("traffic", kTrafficTour, "--start 2014-03-09T09:00:00 --tz Asia/Shanghai"); }
