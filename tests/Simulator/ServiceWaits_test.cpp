// The simulator tells the truth about services and the camera: a check that is never answered
// ends in the app's time-out on the virtual clock, a feed failure hits the request it names every
// run, and the camera sees a whole picture, transparent parts as white paper.
#include "SimWalk.h"

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The URL safety service takes the check and says nothing: the app's 30 s time-out runs on the
// virtual clock (`wait` shows it, the clock's watchdog ends nothing), then a refusal and a reply
// that reads as no verdict each end in the failed check, and the next check is answered.
TEST(HalvernSim, AUrlCheckThatIsNeverAnsweredTimesOutAsOnThePhone) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runWalk(home, std::string(kFirstRunWalk) + kOpenScanner + R"(camera qr "http://safe.test/a"
servicefail urlsafety noreply
tap "二维码"
wait 10
expectnot "检测遇到异常"
wait 15
expectnot "检测遇到异常"
wait 15
expect "检测遇到异常"
servicefail urlsafety 503
tap "重新检测"
wait 5
expect "检测遇到异常"
servicefail urlsafety corrupt
tap "重新检测"
wait 5
expect "检测遇到异常"
tap "重新检测"
wait 5
expect "可以放心访问该网站"
)",
                       480, "", kSim, true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("fnd::Clock"), std::string::npos) << r.err;
}

// The advisor's first screen asks the feed for several things at once; a failure that names the
// daily picks hits them, whichever request comes first, so the script writes the same screen every
// run. Names a service does not take are refused.
TEST(HalvernSim, AFeedFailureNamesTheRequestItHitsAndReplaysToTheByte) {
    std::vector<std::string> shots;
    for (int run = 0; run < 3; ++run) {
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(run);
        const std::string shot = fnd::Sandbox::tmp() + "/advisor" + std::to_string(run) + ".png";
        SimRun r = runScript(home, std::string(kFirstRunWalk) + R"(alert "Allow"
servicefail feed corrupt daily
tap "应用推荐"
wait 2
shot )" + shot + "\n",
                             "--start 2013-05-31T10:00:00 --tz Asia/Shanghai", kSim, true);
        ASSERT_EQ(r.status, 0) << r.err;
        shots.push_back(bytesOf(shot));
        ASSERT_FALSE(shots.back().empty());
    }
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_EQ(shots[0], shots[2]);

    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"servicefail feed corrupt nosuch", "servicefail feed takes a REQUEST of list|categories|daily|app|search|hotwords"},
        {"servicefail account 1 list", "servicefail account takes no REQUEST"},
        {"servicefail feed corrupt daily more", "servicefail takes account|backup|feed|microblog|urlsafety"},
    };
    for (const auto& c : cases) {
        SimRun r = runScript(fnd::Sandbox::tmp() + "/refused" + std::to_string(&c - cases), std::string(c.line) + "\n", "", kSim, true);
        EXPECT_EQ(r.status, 1) << c.line << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.line << ": " << r.err;
    }
}

// A feed failure that names no request hits the next one the app sends, whichever reaches the feed
// first: the advisor's first screen, whose requests run side by side, comes out the same every run,
// and as it does when the failure names that request; without the failure it differs.
TEST(HalvernSim, AFeedFailureWithoutARequestHitsTheNextOneSentEveryRun) {
    int run = 0;
    auto screenAfter = [&](const std::string& failure) {
        const std::string tag = std::to_string(run++);
        const std::string shot = fnd::Sandbox::tmp() + "/advisor" + tag + ".png";
        SimRun r = runScript(fnd::Sandbox::tmp() + "/phone" + tag, std::string(kFirstRunWalk) + "alert \"Allow\"\n" + failure +
                                                                        "\ntap \"应用推荐\"\nwait 2\nshot " + shot + "\n",
                             "--start 2013-05-31T10:00:00 --tz Asia/Shanghai", kSim, true);
        EXPECT_EQ(r.status, 0) << failure << ": " << r.err;
        return bytesOf(shot);
    };
    const std::string unnamed = screenAfter("servicefail feed corrupt");
    ASSERT_FALSE(unnamed.empty());
    for (int again = 0; again < 5; ++again) EXPECT_EQ(screenAfter("servicefail feed corrupt"), unnamed) << "run " << run - 1;
    EXPECT_EQ(screenAfter("servicefail feed corrupt daily"), unnamed);
    EXPECT_NE(screenAfter(""), unnamed);
}

// A square code printed with a narrow margin: filling the 320 x 240 frame cuts its finder patterns
// off, while held up whole it reads; printed on a transparent background, its paper is white.
TEST(HalvernSim, TheCameraSeesTheWholePictureOnWhitePaper) {
    const std::string dir = fnd::Sandbox::tmp();
    const std::string square = dir + "/square.png", clear = dir + "/clear.png";
    ASSERT_EQ(std::system(("qrencode -m 1 -s 8 -o '" + square + "' 'whole picture'").c_str()), 0);
    ASSERT_EQ(std::system(("qrencode -m 2 -s 6 --background=FFFFFF00 -o '" + clear + "' 'on paper'").c_str()), 0);
    const struct {
        std::string camera;
        bool reads;
    } cases[] = {
        {"camera " + square, true},
        {"camera --fill " + square, false},
        {"camera " + clear, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        const std::string home = dir + "/phone" + std::to_string(&c - cases);
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kOpenScanner + c.camera + R"(
tap "二维码"
wait 10
)" + (c.reads ? "expect" : "expectnot") + " \"扫描已完成\"\n",
                           480);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}
