// The QR scanner walked as a user walks it: codes held up to the camera, the URL safety service's
// verdicts, and the camera taken away.
#include "SimWalk.h"

// The walk a user can do on the served page: a text read while the first-use tip shows, a code
// read without a network, a dangerous site, a check that failed, a safe site in the browser with
// its banner, action sheet and reload, and back to the scanner, which reads on.
TEST(HalvernSim, ScannerWalkReadsATextBlocksADangerousSiteAndOpensASafeOne) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shot = fnd::Sandbox::tmp() + "/qr" + std::to_string(height) + ".png";
        // The browser's tool bar: reload and action at the bottom of the screen. The safe site is
        // not on this machine: the browser says it cannot be reached, also after a reload.
        const std::string toolbarY = std::to_string(height - 23);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kOpenScanner + R"(camera qr "hello"
tap "二维码"
wait 4
expect "请将二维码图案置于绿方形区域内，即可自动扫描～"
wait 6
expect "扫描已完成"
urlsafety danger.test dangerous
network none
camera qr "http://danger.test/x"
tap "继续扫描"
wait 2
expect "您的网络未开启，请到设置->网络中开启"
network wifi
alert "确定"
wait 5
expect "危险二维码"
urlsafety broken.test broken
camera qr "http://broken.test/"
tap "继续扫描"
wait 5
expect "检测遇到异常"
camera qr "http://safe.test/"
tap "重新检测"
wait 9
expect "可以放心访问该网站"
shot )" + shot + R"(
expect "无法打开网页！"
alert "确定"
tap 299 )" + toolbarY + R"(
wait 1
expect "在Safari中打开"
alert "取消"
wait 1
tap 207 )" + toolbarY + R"(
wait 1
expect "该网站暂时无法访问，请稍后重试。"
alert "确定"
camera qr "hello"
tap "返回"
wait 2
expect "扫描已完成"
)",
                           height, "", kSim, true);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(shot));
        // The picture stays before the camera, in the home folder, for the next run.
        EXPECT_TRUE(fs::exists(home + "/Device/Camera/picture.png"));
    }
}

// Without the camera permission the app finds no camera: the scanner's alert closes it.
TEST(HalvernSim, ScannerWithoutTheCameraShowsTheAlertThatClosesIt) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kOpenScanner + R"(revoke camera
tap "二维码"
wait 1
expect "您的摄像头已被限制使用，请到设置->限制访问中开启"
alert "确定"
wait 1
expect "防盗报警"
grant camera
camera none
tap "二维码"
wait 1
expectnot "您的摄像头已被限制使用，请到设置->限制访问中开启"
)",
                           height);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(HalvernSim, CameraAndUrlSafetyCommandsSayWhatIsWrong) {
    const std::string notAPicture = fnd::Sandbox::tmp() + "/notes.txt";
    std::ofstream(notAPicture) << "just text";
    struct Case {
        std::string line;
        const char* reason;
        bool services;
    } cases[] = {
        {"camera", "camera takes [--fill] FILE, qr \"TEXT\" or none", false},
        {"camera qr", "camera takes [--fill] FILE, qr \"TEXT\" or none", false},
        {"camera --fill", "camera takes [--fill] FILE, qr \"TEXT\" or none", false},
        {"camera qr \"\"", "not empty", false},
        {"camera /no/such/picture.png", "no such file", false},
        {"camera " + notAPicture, "no PNG or JPEG picture", false},
        {"urlsafety danger.test", "urlsafety takes DOMAIN and safe, dangerous or broken", true},
        {"urlsafety danger.test maybe", "urlsafety takes DOMAIN and safe, dangerous or broken", true},
        {"urlsafety danger.test dangerous", "not running", false},
    };
    for (const auto& c : cases) {
        SimRun r = runScript(fnd::Sandbox::tmp() + "/phone", c.line + "\n", "", kSim, c.services);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.line << ": " << r.err;
    }
}

// Codes whose text takes more than the result card's two lines: a contact card, whose e-mail
// address comes last, a poem, and a text longer than the room down to the button. The card grows
// for them as far as the button, and what the room cannot take scrolls inside it: the screen check
// finds nothing cut at either height.
TEST(HalvernSim, AScannedTextLongerThanTwoLinesReadsWhole) {
    const std::string card = "MECARD:N:王小明;TEL:13800138000;EMAIL:wang.xiaoming@example.com;ADR:北京市海淀区中关村大街1号;;";
    const std::string poem = "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。床前明月光，疑是地上霜。举头望明月，低头思故乡。";
    const std::string longer = poem + poem + poem;
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shots = fnd::Sandbox::tmp() + "/long-" + std::to_string(height);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kOpenScanner + "camera qr \"" + card + R"("
tap "二维码"
wait 10
expect "扫描已完成"
shot )" + shots + "-card.png\ncamera qr \"" + poem + R"("
tap "继续扫描"
wait 3
expect ")" + poem + R"("
shot )" + shots + "-poem.png\ncamera qr \"" + longer + R"("
tap "继续扫描"
wait 3
expect ")" + longer + R"("
shot )" + shots + "-longer.png\n",
                           height);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* shot : {"-card.png", "-poem.png", "-longer.png"}) EXPECT_TRUE(fs::exists(shots + shot)) << shot;
    }
}
