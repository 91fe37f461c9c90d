// halvern-sim as its users run it: scripts with their exit status and failing line, the call engine
// reached from a script, and the served page driven by headless Chromium.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "AppShell/SysUtils.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CISettings.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/IFUtil.h"
#include "support/RawHttp.h"
#include "UI/Image.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kSim = std::string(HALVERN_BINARY_DIR) + "/Simulator/halvern-sim";
// The simulator with the screens only tests reach.
const std::string kSimWithTestScreens = std::string(HALVERN_BINARY_DIR) + "/tests/halvern-sim-test";

// The per-run token the served page sends with its commands, read from the page as a browser has it.
std::string pageToken(const std::string& page) {
    const std::string mark = "const token = '";
    auto at = page.find(mark);
    if (at == std::string::npos) return {};
    auto end = page.find('\'', at + mark.size());
    return end == std::string::npos ? std::string() : page.substr(at + mark.size(), end - at - mark.size());
}

struct SimRun {
    int status = -1;
    std::string out, err;
};

// Runs the simulator on a script and collects what it prints.
SimRun runScript(const std::string& home, const std::string& script, const std::string& options = {},
                 const std::string& sim = kSim) {
    std::string dir = fnd::Sandbox::tmp();
    std::ofstream(dir + "/script.sim") << script;
    std::string cmd = sim + " --home '" + home + "' --services none " + options + " --script " + dir +
                      "/script.sim >" + dir + "/out.txt 2>" + dir + "/err.txt";
    SimRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = slurp(dir + "/out.txt");
    r.err = slurp(dir + "/err.txt");
    return r;
}

const char* kFirstRunWalk = R"(# first run: agreement, introduction, home panel
expect "Agree"
tap "Agree"
swipe 250 200 50 200
swipe 250 200 50 200
swipe 250 200 50 200
tap "Start"
wait 1
expect "骚扰拦截"
)";

}  // namespace

TEST(HalvernSim, FirstRunWalkThenSecondLaunchGoesStraightToTheHomePanel) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    // The walk's own processor time, which a busy machine does not stretch as it does wall time.
    auto childSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = childSeconds();
    SimRun first = runScript(home, kFirstRunWalk);
    double seconds = childSeconds() - before;
    ASSERT_EQ(first.status, 0) << first.err;
#if defined(__SANITIZE_ADDRESS__)  // the sanitizers slow every step several times over
    (void)seconds;
#else
    EXPECT_LT(seconds, 2.0);
#endif

    // The agreement is not shown again: its expectation fails, naming the line and the reason.
    SimRun again = runScript(home, "expect \"骚扰拦截\"\n");
    EXPECT_EQ(again.status, 0) << again.err;
    SimRun second = runScript(home, "\n# second launch\nexpect \"Agree\"\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find(":3: expect \"Agree\": no visible view shows \"Agree\""), std::string::npos) << second.err;
}

// The secure input kit walked as a person would, on the screen only tests reach: the password is
// typed on the app's own keyboard (layout and shift keys pressed on the way) and shows only as
// circles; its field offers no menu, so nothing can be pasted into it, while the other field
// takes the text another app copied.
TEST(HalvernSim, SecureInputWalkTypesOnTheAppsKeyboardAndPastesOnlyWhereAllowed) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    std::string shot = fnd::Sandbox::tmp() + "/secure-input.png";
    SimRun r = runScript(home,
                         "type \"Ab1@\"\n"
                         "wait 0.2\n"
                         "expect \"●●●●\"\n"
                         "expectnot \"Ab1@\"\n"
                         "pasteboard \"secret\"\n"
                         "longpress \"●●●●\"\n"
                         "expectnot \"Paste\"\n"
                         "longpress \"Answer\"\n"
                         "tap \"Paste\"\n"
                         "expect \"secret\"\n"
                         "expect \"●●●●\"\n"
                         "shot " + shot + "\n",
                         "--test-screen secure-input", kSimWithTestScreens);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
    auto picture = ui::Image::imageWithContentsOfFile(shot);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), (ui::Size{640, 960}));

    // A space has no key on that keyboard: typing it fails and says so.
    SimRun space = runScript(home, "type \"a b\"\n", "--test-screen secure-input", kSimWithTestScreens);
    EXPECT_EQ(space.status, 1);
    EXPECT_NE(space.err.find("the keyboard has no key for \" \""), std::string::npos) << space.err;

    // The simulator users run has no test screens.
    SimRun product = runScript(home, "quit\n", "--test-screen secure-input");
    EXPECT_EQ(product.status, 2);
    EXPECT_NE(product.err.find("no test screen \"secure-input\" in this build"), std::string::npos) << product.err;
}

// The password keeper walked from the vault's home list: the vault set up, "Password Notes", a
// first visit that sets the master password on the app's own keyboard, an account added; after the
// background the vault and then the keeper ask for their passwords again, and the account is there.
// Both screen heights, with every picture drawn from the bundle.
TEST(HalvernSim, KeeperWalkFromTheVaultSetsThePasswordAddsAnAccountAndLocksInTheBackground) {
    for (int height : {480, 568}) {
        std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        std::string shot = fnd::Sandbox::tmp() + "/keeper" + std::to_string(height) + ".png";
        std::string walk = std::string(kFirstRunWalk) + R"walk(alert "Allow"
tap "隐私空间"
wait 1
type "123456"
tap "Next step"
type "123456"
tap "Please confirm"
type "\n"
type "blue\n"
tap "I remember it"
wait 3
tap "Password Notes"
wait 1
type "abc123"
tap "Next step"
wait 1
type "abc123"
tap "Confirm"
wait 1
tap "I remember it"
wait 1
# the list's guide, then the form's
tap 160 300
tap "Add account"
tap 160 300
tap "Please select category,(required)"
tap "Email"
tap "Name"
type "Mail"
tap "Account"
type "me@example.com"
tap "Password"
type "Secret#42x"
tap "Save"
alert "OK"
wait 1
expect "Account: me@example.com"
shot keeper.png
background
foreground
tap "隐私空间"
type "123456"
tap "Enter"
wait 3
tap "Password Notes"
wait 1
expect "Login"
expectnot "Account: me@example.com"
type "abc123"
tap "Login"
wait 2
alert "I know it"
tap "Email"
expect "Account: me@example.com"
)walk";
        walk.replace(walk.find("shot keeper.png"), 15, "shot " + shot);
        SimRun r = runScript(home, walk, "--screen " + std::to_string(height));
        ASSERT_EQ(r.status, 0) << height << "\n" << r.err;
        EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
        auto picture = ui::Image::imageWithContentsOfFile(shot);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->size(), (ui::Size{640, 2.0 * height}));
    }
}

TEST(HalvernSim, TallScreenGivesTheFourInchLayout) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runScript(home, std::string(kFirstRunWalk) + "tree\n", "--screen 568");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Window {0, 0, 320, 568}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MetroButton {18, 120, 115, 100}"), std::string::npos);
}

TEST(HalvernSim, FailingCommandsSayWhichLineAndWhy) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 1\nbogus 1\n", ":2: bogus 1: unknown command \"bogus\""},
        {"tap 1 2 3\n", ":1: tap 1 2 3: tap takes X Y or \"text\""},
        {"battery 150 charging\n", "battery takes LEVEL"},
        {"grant microphone\n", "unknown permission \"microphone\""},
        {"hangup\n", "no call to hang up"},
        {"type \"open\n", "unterminated quoted text"},
        {"addmedia /no/such/file.jpg\n", "no such file"},
        {"traffic wifi 10\n", "traffic takes wifi|mobile IN OUT"},
        {"traffic cable 1 2\n", "traffic takes wifi or mobile"},
        {"traffic mobile -1 2\n", "traffic takes wifi or mobile"},
        {"sim roaming\n", "sim takes telecom, mobile or none"},
        {"signal weak\n", "signal takes on, off or airplane"},
        {"carrier ok\n", "no dialled code waits for the carrier's answer"},
        {"opened \"tel://10086\"\n", "has not opened \"tel://10086\" since the last check (opened: nothing)"},
        {"longpress 1 2 3\n", "longpress takes X Y or \"text\""},
        {"longpress \"no such text\"\n", "no visible view shows \"no such text\""},
        {"pasteboard\n", "pasteboard takes \"text\""},
        {"expectnot \"Agree\"\n", ":1: expectnot \"Agree\": a visible view shows \"Agree\""},
        {"locationservices maybe\n", "locationservices takes on or off"},
        {"network cable\n", "network takes none, wifi, mobile or auto"},
        {"mic tone\n", "mic takes FILE.wav, tone HZ, silence or off"},
        {"mic tone 0\n", "mic tone takes HZ"},
        {"mic /no/such/voice.wav\n", "cannot hear /no/such/voice.wav"},
        {"interrupt now\n", "interrupt takes begin or end"},
    };
    std::string home = fnd::Sandbox::tmp() + "/phone";
    for (auto& c : cases) {
        SimRun r = runScript(home, c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave: " << r.err;
    }
    SimRun ok = runScript(home, "location 31.23 121.47\nbattery 20 unplugged\ngrant contacts\ncontact \"Li Lei\" 13912345678\n"
                                "sim telecom\nsignal airplane\nsignal on\nsim none\npasteboard \"copied\"\nexpectnot \"copied\"\n"
                                "mic tone 440\nmic off\nmic silence\ninterrupt begin\ninterrupt end\nquit\nbogus\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
}

// The simulated device's counters are 32-bit and wrap; a reboot zeroes them and moves the boot
// moment; the traffic engine reads them where the device keeps them.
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

// What sqlite3 answers of a store file.
std::string sqlite(const std::string& file, const std::string& query) {
    std::string out;
    FILE* p = ::popen(("sqlite3 '" + file + "' \"" + query + "\"").c_str(), "r");
    if (!p) return out;
    char buf[1024];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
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
    SimRun r = runScript(home, std::string(kFirstRunWalk) + R"(expect "70"
traffic mobile 10485760 0
background
foreground
wait 2
background
foreground
expect "60"
)", "--start 2014-03-09T08:00:00 --tz Asia/Shanghai");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sqlite(home + "/Library/NetworkTraffic/NetworkTraffic.sqlite", "SELECT COUNT(*) FROM ZGLOBAL"), "0\n");

    // The next start of the same build takes nothing over again.
    ASSERT_EQ(std::system((gen + " >/dev/null 2>&1").c_str()), 256);  // the store is there already
    r = runScript(home, "expect \"60\"\n", "--start 2014-03-09T09:00:00 --tz Asia/Shanghai");
    EXPECT_EQ(r.status, 0) << r.err;
}

// The app asks once for its location permission; the answer, the services switch and the place
// stay with the device from run to run, and drive the recorder's samples.
TEST(HalvernSim, LocationServicesPermissionAndPlaceDriveTheRecorder) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    const std::string store = home + "/Library/IFData.sqlite";
    const std::string located = "SELECT COUNT(*) FROM ZIF_DATA WHERE ZLATITUDE IS NOT NULL";
    SimRun r = runScript(home, std::string(kFirstRunWalk) + R"(expect "Would Like to Use Your Current Location"
alert "Allow"
wait 20
location 31.2304 121.4737
)");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sqlite(store, located), "1\n");
    auto state = fnd::plist::readFile(home + "/Device/State.plist").value_or(fnd::Value());
    EXPECT_EQ(state["permission.location"].asString(""), "granted");

    // The next run keeps the permission and the place: the samples of the activation and of
    // monitoring in the background are located without a question.
    r = runScript(home, "wait 20\nbackground\nforeground\nlocationservices off\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(std::stoi(sqlite(store, located)), 1);
    EXPECT_EQ(fnd::plist::readFile(home + "/Device/State.plist").value_or(fnd::Value())["locationservices"].asString(""), "off");

    r = runScript(home, "revoke location\nlocationservices on\nbackground\nforeground\nexpect \"Would Like\"\n");
    EXPECT_EQ(r.status, 1);  // decided: no question
}

// The first-run guide sets a plan of 500 MB; on the next launch traffic is recorded where the
// phone is, seen in the month history from the home screen, its day opened on the usage map, and
// the no-network alert once the network goes. (Samples of the launch that granted the permission
// carry no place, so the located use comes on the next one.)
TEST(HalvernSim, TrafficGuideAndHistoryWalkOpensTheDaysMapAndSaysWhenThereIsNoNetwork) {
    for (const char* screen : {"480", "568"}) {
        SCOPED_TRACE(screen);
        const std::string home = fnd::Sandbox::tmp() + "/phone-" + screen;
        const std::string options = std::string("--start 2014-03-09T09:00:00 --tz Asia/Shanghai --screen ") + screen;
        const std::string shots = fnd::Sandbox::tmp() + "/" + screen;
        SimRun first = runScript(home, std::string(kFirstRunWalk) + R"walk(grant location
location 39.9042 116.4074
traffic mobile 1000 0
tap "流量监控"
expect "完成设置"
tap "Month Traffic"
type "500"
# the number box's confirm
tap 223 188
expect "500.00"
shot )walk" + shots + R"walk(-guide.png
tap "完成设置"
wait 4
expect "Contract traffic"
# the home screen's first-opening cover
tap 160 300
)walk", options);
        ASSERT_EQ(first.status, 0) << first.err;
        SimRun r = runScript(home, R"walk(traffic mobile 5242880 0
wait 11
location 39.9050 116.4080
# an activation takes a sample where the phone is
background
foreground
tap "流量监控"
wait 4
tap "History usage"
expect "5.00"
# today's row, the newest
tap 160 272
expect "Traffic map"
wait 1
# the pin's callout, a little above the map's middle
tap 168 )walk" + std::string(screen == std::string("480") ? "250" : "294") + R"walk(
expect "2G/3G: 5.00 MB"
shot )walk" + shots + R"walk(-map.png
back
expectnot "Traffic map"
network none
tap 160 272
expect "Would you please check your network?(manual)"
alert "OK"
expectnot "Traffic map"
network auto
back
expect "History usage"
)walk", options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(first.err.find("missing image"), std::string::npos) << first.err;
        EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(shots + "-map.png"));
    }
    // The plan stayed: the guide is not shown again.
    SimRun again = runScript(fnd::Sandbox::tmp() + "/phone-480", "tap \"流量监控\"\nexpectnot \"完成设置\"\n");
    EXPECT_EQ(again.status, 0) << again.err;
}

// The screens nothing in the app opens, through the test screen: today's day detail and the
// warning frequency.
TEST(HalvernSim, TrafficTestScreenOpensTheDayDetailAndTheWarningFrequency) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    ASSERT_EQ(runScript(home, kFirstRunWalk).status, 0);
    SimRun r = runScript(home, R"walk(grant location
traffic mobile 3145728 0
background
foreground
tap "Day detail"
expect "3.00"
expect "Location"
back
tap "Warning frequency"
tap "No alarm"
expect "Warning frequency"
)walk", "--start 2014-03-09T09:00:00 --tz Asia/Shanghai --test-screen traffic-history", kSimWithTestScreens);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
}

TEST(HalvernSim, ABlockedCallIsHungUpAndRecorded) {
    // Mode and list go in through the engine's own stores, in the script's sandbox.
    std::string home = fnd::Sandbox::tmp() + "/phone";
    std::string mine = fnd::Sandbox::root();
    ASSERT_EQ(runScript(home, kFirstRunWalk).status, 0);
    fnd::Sandbox::setRoot(home);
    CISettings::setObject(0, kCIInterceptMode);
    CIDataManager::shareCallIntercepterData().addContatct(
        std::make_shared<fnd::Dictionary>(fnd::Dictionary{
            {"PhoneNumber", "13912345678"}, {"JoinWay", kCIJoinWayHandWork}, {"JoinTime", 1.5e9}}),
        kCIListTypeBlack);
    fnd::Sandbox::setRoot(mine);

    SimRun r = runScript(home, "call 13912345678\nwait 1\ncall 13800000000\nwait 1\nhangup\n");
    ASSERT_EQ(r.status, 0) << r.err;
    fnd::Sandbox::setRoot(home);
    auto& store = CIDataManager::shareCallIntercepterData();
    EXPECT_EQ(store.timesOfCIAllHistoryList(), 1);
    EXPECT_EQ(store.numberOfTotalUnreadHistoryItems(), 1);
    fnd::Sandbox::setRoot(mine);
}

// ---- Time: a chosen start and zone, clock and zone changes ----

namespace {
std::string slurpFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under `dir` (relative path -> bytes), except the simulator's own copy of the bundle,
// which names the loopback ports of its run.
std::map<std::string, std::string> filesUnder(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = slurpFile(e.path().string());
    return out;
}
}  // namespace

TEST(HalvernSim, StartAndZoneOptionsAreCheckedBeforeBoot) {
    struct Case {
        const char* options;
        const char* message;
    } cases[] = {
        {"--tz Mars/Olympus_Mons", "unknown time zone \"Mars/Olympus_Mons\""},
        {"--tz ../../etc/passwd", "unknown time zone"},
        {"--start 2014-02-30T08:00:00", "unreadable time \"2014-02-30T08:00:00\""},
        {"--start yesterday", "unreadable time"},
        {"--start 2014-03-09T08:00:00 --clock real", "--start needs the virtual clock"},
    };
    std::string home = fnd::Sandbox::tmp() + "/phone";
    for (auto& c : cases) {
        SimRun r = runScript(home, "clock\n", c.options);
        EXPECT_EQ(r.status, 2) << c.options;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << " gave: " << r.err;
        EXPECT_EQ(r.out, "") << c.options;
    }
    EXPECT_FALSE(fs::exists(home + "/Library")) << "the app was started";
}

TEST(HalvernSim, ClockCommandsAcrossDaylightSavingChangesAndAClockSetBack) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    // One minute before the spring-forward change in New York, then in Berlin; a clock set back a
    // day moves the wall clock only.
    SimRun r = runScript(home,
                         "clock\nwait 120\nclock\n"
                         "timezone Europe/Berlin\nclock\n"
                         "clock set 2014-03-30T01:59:00\nwait 60\nclock\n"
                         "clock set \"2014-10-26 02:59:30\"\nwait 60\nclock\n"
                         "clock set 2014-10-25T02:59:30Z\nclock\n"
                         "clock set 2014-13-01T00:00\n",
                         "--start 2014-03-09T01:59:00 --tz America/New_York");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "2014-03-09T01:59:00-05:00 America/New_York\n"
              "2014-03-09T03:01:00-04:00 America/New_York\n"
              "2014-03-09T08:01:00+01:00 Europe/Berlin\n"
              "2014-03-30T03:00:00+02:00 Europe/Berlin\n"
              "2014-10-26T02:00:30+01:00 Europe/Berlin\n"
              "2014-10-25T04:59:30+02:00 Europe/Berlin\n");
    EXPECT_NE(r.err.find(":14: clock set 2014-13-01T00:00: unreadable time"), std::string::npos) << r.err;

    SimRun bad = runScript(home, "timezone Nowhere/Town\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("unknown time zone \"Nowhere/Town\""), std::string::npos) << bad.err;
}

TEST(HalvernSim, TheSameScriptWithTheSameStartAndZoneWritesTheSameFiles) {
    std::string tmp = fnd::Sandbox::tmp();
    std::string script = std::string(kFirstRunWalk) +
                         "shot OUT/home.png\n"
                         "swipe 250 300 50 300\nwait 1\nshot OUT/second.png\n"
                         "call 13912345678\nwait 3600\nhangup\n"
                         "background\nwait 86400\nforeground\nclock set 2014-03-08T09:00:00\n"
                         "timezone Europe/Berlin\nwait 10\nshot OUT/later.png\n";
    std::map<std::string, std::string> first;
    for (const char* run : {"a", "b"}) {
        std::string dir = tmp + "/" + run;
        fs::create_directories(dir);
        std::string s = script;
        for (auto at = s.find("OUT"); at != std::string::npos; at = s.find("OUT", at)) s.replace(at, 3, dir);
        SimRun r = runScript(dir + "/phone", s, "--start 2014-03-08T23:30:00 --tz America/New_York");
        ASSERT_EQ(r.status, 0) << r.err;
        auto files = filesUnder(dir);
        // Left out: the simulator's copy of the bundle (it names this run's loopback ports) and
        // SQLite's write-ahead log and its index, which SQLite salts at random on every open (the
        // stores' rows are compared below).
        auto transient = [](const std::string& name) {
            return name.find("/.simulator/") != std::string::npos || name.ends_with("-wal") || name.ends_with("-shm");
        };
        for (auto it = files.begin(); it != files.end();) it = transient(it->first) ? files.erase(it) : std::next(it);
        // A store is compared by its rows: its metadata row holds the random identifier every new
        // store gets, and whether its pages are in the file or still in the log depends on how the
        // process ended.
        for (auto& [name, bytes] : files) {
            if (!name.ends_with(".sqlite")) continue;
            std::istringstream dump(sqlite(dir + "/" + name, ".dump"));
            bytes.clear();
            for (std::string line; std::getline(dump, line);)
                if (line.find("Z_METADATA") == std::string::npos) bytes += line + "\n";
        }
        ASSERT_TRUE(files.count("home.png") && files.count("later.png") && files.count("phone/Library/Configuration/Config.plist"));
        if (first.empty()) {
            first = files;
            continue;
        }
        ASSERT_EQ(files.size(), first.size());
        for (auto& [name, bytes] : files) EXPECT_TRUE(first[name] == bytes) << name << " differs between the runs";
    }
}

TEST(HalvernSim, TheVaultTileSaysItIsNotSetUpAndTheDefaultAlbumIsMadeOnce) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    // The contacts tile says "未开启" too: the second line pins the text to the vault's tile.
    const std::string vaultTile = "expect \"未开启\"\nexpect \"隐私空间 未开启\"\nquit\n";
    SimRun first = runScript(home, std::string(kFirstRunWalk) + vaultTile);
    ASSERT_EQ(first.status, 0) << first.err;
    SimRun second = runScript(home, vaultTile);
    ASSERT_EQ(second.status, 0) << second.err;

    std::string mine = fnd::Sandbox::root();
    fnd::Sandbox::setRoot(home);
    auto& vault = SafeBoxDataProvider::sharedSafeBoxDataProvider();
    auto defaults = vault.hasDefaulDirectoryWithFileType(SafeBoxFileType::kPicture);
    ASSERT_TRUE(defaults);
    ASSERT_EQ(defaults->size(), 1u);
    EXPECT_EQ((*defaults)[0]->valueForKey("dirName").asString(""), "我的相册");
    EXPECT_EQ(vault.getTotalDirectoriesWithFileType(SafeBoxFileType::kPicture), 1u);
    fnd::Sandbox::setRoot(mine);
}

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
const char* kVaultEntryWalk = R"(
alert "Allow"
tap "隐私空间"
wait 1
type "123456"
tap "Next step"
type "123456"
tap "Please confirm"
type "\n"
type "blue\n"
tap "I remember it"
wait 3
expect "Encrypt Privacy Pic"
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

// ---- The served page in headless Chromium, driven over its DevTools protocol ----

namespace {

// A child process with its output in a file; stopped (and waited for) when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::string& outFile) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

template <class F>
bool waitFor(F done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

std::string readFile(const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The port of the page a simulator printed to outFile once it serves; 0 when none came in 20 s.
int servedPort(const std::string& outFile) {
    int port = 0;
    waitFor([&] {
        auto out = readFile(outFile);
        auto at = out.find("http://127.0.0.1:");
        if (at != std::string::npos) port = std::atoi(out.c_str() + at + 17);
        return port > 0;
    }, 20);
    return port;
}

// Just enough of a WebSocket client for the DevTools protocol: text frames, masked out, unmasked in.
class DevTools {
public:
    bool connect(int port, const std::string& path) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        timeval tv{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                          "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (!sendAll(req)) return false;
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1) head += c;
        return head.find(" 101 ") != std::string::npos;
    }
    ~DevTools() {
        if (fd_ >= 0) close(fd_);
    }
    // Sends a command and waits for its answer.
    bool call(const std::string& method, nlohmann::json params) {
        int id = ++id_;
        nlohmann::json msg = {{"id", id}, {"method", method}, {"params", std::move(params)}};
        if (!sendFrame(msg.dump())) return false;
        std::string text;
        while (readFrame(text)) {
            auto j = nlohmann::json::parse(text, nullptr, false);
            if (j.is_object() && j.value("id", 0) == id) {
                last = j;
                return !j.contains("error");
            }
        }
        return false;
    }
    bool mouse(const char* type, double x, double y, int buttons) {
        return call("Input.dispatchMouseEvent", {{"type", type},
                                                 {"x", x},
                                                 {"y", y},
                                                 {"button", "left"},
                                                 {"buttons", buttons},
                                                 {"clickCount", 1}});
    }
    nlohmann::json last;
    bool click(double x, double y) { return mouse("mousePressed", x, y, 1) && mouse("mouseReleased", x, y, 0); }
    bool drag(double x1, double y1, double x2, double y2) {
        return mouse("mousePressed", x1, y1, 1) && mouse("mouseMoved", (x1 + x2) / 2, (y1 + y2) / 2, 1) &&
               mouse("mouseMoved", x2, y2, 1) && mouse("mouseReleased", x2, y2, 0);
    }

private:
    bool sendAll(const std::string& s) {
        std::size_t sent = 0;
        while (sent < s.size()) {
            ssize_t n = ::send(fd_, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += std::size_t(n);
        }
        return true;
    }
    bool sendFrame(const std::string& payload) {
        std::string f;
        f += char(0x81);
        if (payload.size() < 126) {
            f += char(0x80 | payload.size());
        } else {
            f += char(0x80 | 126);
            f += char(payload.size() >> 8);
            f += char(payload.size() & 0xff);
        }
        const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
        f.append(reinterpret_cast<const char*>(mask), 4);
        for (std::size_t i = 0; i < payload.size(); ++i) f += char(payload[i] ^ mask[i % 4]);
        return sendAll(f);
    }
    bool readExact(std::string& out, std::size_t n) {
        out.resize(n);
        std::size_t got = 0;
        while (got < n) {
            ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
            if (r <= 0) return false;
            got += std::size_t(r);
        }
        return true;
    }
    bool readFrame(std::string& text) {
        std::string h;
        if (!readExact(h, 2)) return false;
        std::uint64_t len = std::uint8_t(h[1]) & 0x7f;
        if (len == 126 || len == 127) {
            std::string ext;
            if (!readExact(ext, len == 126 ? 2 : 8)) return false;
            len = 0;
            for (char c : ext) len = (len << 8) | std::uint8_t(c);
        }
        if (len > (64u << 20)) return false;
        return readExact(text, std::size_t(len));
    }
    int fd_ = -1;
    int id_ = 0;
};

}  // namespace

TEST(HalvernSim, ServedPageShowsAndSetsTheDeviceTimeOnTheRealClock) {
    std::string tmp = fnd::Sandbox::tmp();
    Child sim({kSim, "--home", tmp + "/phone", "--services", "none", "--serve", "127.0.0.1:0", "--tz", "Asia/Tokyo"},
              tmp + "/sim.txt");
    ASSERT_TRUE(sim.started());
    int port = 0;
    ASSERT_TRUE(waitFor([&] {
        auto out = readFile(tmp + "/sim.txt");
        auto at = out.find("http://127.0.0.1:");
        if (at != std::string::npos) port = std::atoi(out.c_str() + at + 17);
        return port > 0;
    }, 20)) << readFile(tmp + "/sim.txt");
    httplib::Client http("127.0.0.1", port);
    auto clock = [&] {
        auto res = http.Get("/clock");
        return res ? nlohmann::json::parse(res->body, nullptr, false).value("clock", "") : std::string();
    };
    auto page = http.Get("/");
    ASSERT_TRUE(page);
    const httplib::Headers withToken = {{"X-Halvern-Token", pageToken(page->body)}};
    auto run = [&](const std::string& line) {
        auto res = http.Post("/cmd", withToken, line, "text/plain");
        return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    };
    EXPECT_NE(clock().find(" Asia/Tokyo"), std::string::npos) << clock();
    for (const char* control : {"data-cmd=\"clockset\"", "data-cmd=\"timezone\"", "data-line=\"clock\""})
        EXPECT_NE(page->body.find(control), std::string::npos) << control;

    EXPECT_TRUE(run("timezone Europe/Berlin").value("ok", false));
    EXPECT_TRUE(run("clock set \"2014-03-09 08:00\"").value("ok", false));
    std::string shown = clock();
    EXPECT_EQ(shown.substr(0, 17), "2014-03-09T08:00:") << shown;
    EXPECT_NE(shown.find("+01:00 Europe/Berlin"), std::string::npos) << shown;
    auto refused = run("clock set soon");
    EXPECT_FALSE(refused.value("ok", true));
    EXPECT_NE(refused.value("error", "").find("unreadable time"), std::string::npos);
}

TEST(HalvernSim, ServedPageInHeadlessChromiumLeadsFromTheAgreementToTheHomePanel) {
    const std::string chromium = "/usr/bin/chromium";
    if (access(chromium.c_str(), X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    std::string tmp = fnd::Sandbox::tmp();
    Child sim({kSim, "--home", tmp + "/phone", "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_TRUE(sim.started());
    const int simPort = servedPort(tmp + "/sim.txt");
    ASSERT_GT(simPort, 0) << readFile(tmp + "/sim.txt");
    std::string page = "http://127.0.0.1:" + std::to_string(simPort) + "/";

    Child browser({chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                   "--user-data-dir=" + tmp + "/chromium", "--window-size=800,700", "about:blank"},
                  tmp + "/chromium.txt");
    int devPort = 0;
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in(tmp + "/chromium/DevToolsActivePort");
        return bool(in >> devPort) && devPort > 0;
    }, 60)) << readFile(tmp + "/chromium.txt");

    httplib::Client devHttp("127.0.0.1", devPort);
    std::string wsPath;
    ASSERT_TRUE(waitFor([&] {
        auto res = devHttp.Get("/json/list");
        if (!res || res->status != 200) return false;
        for (auto& t : nlohmann::json::parse(res->body, nullptr, false))
            if (t.value("type", "") == "page" && t.value("url", "") == "about:blank")
                wsPath = t.value("webSocketDebuggerUrl", "");
        return !wsPath.empty();
    }, 30));
    wsPath = wsPath.substr(wsPath.find('/', std::string("ws://").size()));
    DevTools dt;
    ASSERT_TRUE(dt.connect(devPort, wsPath));

    // The page opens in the tab this test drives (a page opened from the command line may not get
    // its input while the browser settles).
    ASSERT_TRUE(dt.call("Page.navigate", {{"url", page}}));
    ASSERT_TRUE(waitFor([&] {
        dt.call("Runtime.evaluate", {{"expression", "document.readyState + location.href"}, {"returnByValue", true}});
        return dt.last["result"]["result"].value("value", "") == "complete" + page;
    }, 20));
    httplib::Client simHttp("127.0.0.1", simPort);
    auto find = [&](const std::string& text, nlohmann::json& frame) {
        auto res = simHttp.Get("/find?text=" + httplib::detail::encode_query_param(text));
        if (!res) return false;
        auto j = nlohmann::json::parse(res->body, nullptr, false);
        if (!j.is_object() || !j.value("found", false)) return false;
        frame = j["frame"];
        return true;
    };
    // The page shows the screen inside the phone's frame at one CSS pixel a point.
    ASSERT_TRUE(dt.call("Runtime.evaluate", {{"expression", "(r => [r.left, r.top, r.width])("
                                                            "document.getElementById('screen').getBoundingClientRect())"},
                                             {"returnByValue", true}}));
    auto rect = dt.last["result"]["result"]["value"];
    ASSERT_TRUE(rect.is_array() && rect.size() == 3) << dt.last.dump();
    const double left = rect[0].get<double>(), top = rect[1].get<double>();
    EXPECT_GT(left, 0);  // framed, not at the corner
    EXPECT_EQ(rect[2].get<double>(), 320);
    auto centre = [&](const nlohmann::json& f) {
        return std::pair<double, double>{left + f[0].get<double>() + f[2].get<double>() / 2,
                                         top + f[1].get<double>() + f[3].get<double>() / 2};
    };
    auto lastCommand = [&] {
        dt.call("Runtime.evaluate", {{"expression", "document.getElementById('last').textContent"}, {"returnByValue", true}});
        return dt.last["result"]["result"].value("value", std::string());
    };
    ASSERT_TRUE(dt.call("Page.bringToFront", nlohmann::json::object()));
    dt.call("Emulation.setFocusEmulationEnabled", {{"enabled", true}});
    // Input reaches a page only once it has drawn frames; the test counts the presses the page saw
    // and presses again only when one was lost on the way.
    ASSERT_TRUE(dt.call("Runtime.evaluate",
                        {{"expression", "new Promise(done => { const img = document.getElementById('screen');"
                                        " const go = () => requestAnimationFrame(() => requestAnimationFrame(done));"
                                        " if (img.complete) go(); else img.onload = go; })"},
                         {"awaitPromise", true}}));
    ASSERT_TRUE(dt.call("Runtime.evaluate", {{"expression", "window.__presses = 0; document.addEventListener("
                                                            "'mousedown', () => window.__presses++, true); 0"}}));
    int presses = 0;
    auto seen = [&] {
        dt.call("Runtime.evaluate", {{"expression", "window.__presses"}, {"returnByValue", true}});
        return dt.last["result"]["result"].value("value", 0);
    };
    auto reliably = [&](const std::function<bool()>& gesture) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (!gesture()) return false;
            if (seen() > presses) {
                presses = seen();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return false;
    };

    nlohmann::json agree;
    ASSERT_TRUE(waitFor([&] { return find("Agree", agree); }, 20));
    auto [ax, ay] = centre(agree);
    ASSERT_TRUE(reliably([&] { return dt.click(ax, ay); }));
    nlohmann::json none;
    ASSERT_TRUE(waitFor([&] { return !find("Agree", none); }, 20))
        << "the click did not reach the agreement";
    ASSERT_TRUE(waitFor([&] { return lastCommand().find("\u2713 tap ") == 0; }, 10)) << lastCommand();

    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(reliably([&] { return dt.drag(left + 250, top + 200, left + 50, top + 200); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    nlohmann::json start;
    ASSERT_TRUE(waitFor([&] { return find("Start", start); }, 20)) << "the drags did not reach the last page";
    auto [sx, sy] = centre(start);
    ASSERT_TRUE(reliably([&] { return dt.click(sx, sy); }));
    ASSERT_TRUE(waitFor([&] { return !find("Start", none); }, 20));
    auto texts = simHttp.Get("/texts");
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->body.find("Agree"), std::string::npos);
    EXPECT_NE(texts->body.find("骚扰拦截"), std::string::npos) << texts->body;  // the home panel's first tile

    // The typing controls send their text as one quoted word, with quotes and backslashes escaped.
    ASSERT_TRUE(dt.call("Runtime.evaluate", {{"expression", R"(document.getElementById('copied').value = 'say "hi" \\ now';
        document.querySelector('[data-cmd=pasteboard]').click(); 0)"}}));
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 pasteboard \"say \\\"hi\\\" \\\\ now\""; }, 10))
        << lastCommand();
}

// The served page's commands come only from the page: a per-run token that the page carries, this
// server as host and origin, a text body; the page's shots stay inside the home folder; abusive
// requests get a prompt, clear answer.
TEST(HalvernSim, ServedPageTakesCommandsOnlyFromItself) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    Child sim({kSim, "--home", home, "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_TRUE(sim.started());
    const int port = servedPort(tmp + "/sim.txt");
    ASSERT_GT(port, 0) << readFile(tmp + "/sim.txt");
    const std::string host = "127.0.0.1:" + std::to_string(port);

    auto page = raw_http::exchange(port, "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    ASSERT_EQ(page.status, 200);
    const std::string token = pageToken(page.body);
    ASSERT_EQ(token.size(), 32u);
    const std::string withToken = "X-Halvern-Token: " + token + "\r\nContent-Type: text/plain;charset=UTF-8\r\n";
    auto command = [&](const std::string& body, const std::string& headers, const std::string& hostName,
                       const std::string& length) {
        return raw_http::exchange(port, "POST /cmd HTTP/1.1\r\nHost: " + hostName + "\r\n" + headers +
                                            "Content-Length: " + length + "\r\n\r\n" + body);
    };
    auto send = [&](const std::string& body, const std::string& headers = {}, const std::string& hostName = {}) {
        return command(body, headers.empty() ? withToken : headers, hostName.empty() ? host : hostName,
                       std::to_string(body.size()));
    };

    const std::string bomb = raw_http::gzipOfZeros(std::size_t(16) << 20);
    struct Case {
        const char* name;
        raw_http::Answer answer;
        int status;
        const char* says;
    } cases[] = {
        {"no token", send("shake", "Content-Type: text/plain\r\n"), 403, "token"},
        {"wrong token", send("shake", "X-Halvern-Token: " + std::string(32, '0') + "\r\nContent-Type: text/plain\r\n"), 403,
         "token"},
        {"another site", send("shake", withToken + "Origin: http://evil.example\r\n"), 403, "other sites"},
        {"a host name of some site", send("shake", withToken, "evil.example:" + std::to_string(port)), 403,
         "unknown host"},
        {"a form", send("shake", "X-Halvern-Token: " + token + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
         415, "text/plain"},
        {"not UTF-8", send("tap \"\xff\xfe\""), 400, "not UTF-8"},
        {"shot outside the home folder", send("shot " + tmp + "/outside.png"), 200, "inside the home folder"},
        {"shot climbing out", send("shot ../outside.png"), 200, "inside the home folder"},
        {"huge length", command("", withToken, host, "1000000000000"), 413, "larger than"},
        {"negative length", command("", withToken, host, "-5"), 400, "not a byte count"},
        {"gzip bomb", send(bomb, withToken + "Content-Encoding: gzip\r\n"), 413, "inflates to more than"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer.status, c.status) << c.name << ": " << c.answer.head;
        auto j = nlohmann::json::parse(c.answer.body, nullptr, false);
        ASSERT_TRUE(j.is_object()) << c.name << ": " << c.answer.body;
        EXPECT_FALSE(j.value("ok", true)) << c.name;
        EXPECT_NE(j.value("error", "").find(c.says), std::string::npos) << c.name << ": " << c.answer.body;
        EXPECT_LT(c.answer.seconds, 3.0) << c.name;
    }
    EXPECT_FALSE(fs::exists(tmp + "/outside.png"));

    auto shot = send("shot shots-inside.png");
    EXPECT_EQ(shot.body, "{\"ok\":true}");
    EXPECT_TRUE(fs::exists(home + "/shots-inside.png"));

    // Idle connections do not stall the page.
    const std::vector<int> idle = raw_http::openIdle(port, 200);
    ASSERT_GT(idle.size(), 150u);
    auto texts = raw_http::exchange(port, "GET /texts HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    EXPECT_EQ(texts.status, 200);
    EXPECT_LT(texts.seconds, 2.0);
    for (int fd : idle) ::close(fd);
}

TEST(HalvernSim, ServedPageOffersThePhoneLineControlsAndListsOpenedURLs) {
    std::string tmp = fnd::Sandbox::tmp();
    Child sim({kSim, "--home", tmp + "/phone", "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_TRUE(sim.started());
    int port = servedPort(tmp + "/sim.txt");
    ASSERT_GT(port, 0) << readFile(tmp + "/sim.txt");
    httplib::Client http("127.0.0.1", port);
    auto page = http.Get("/");
    ASSERT_TRUE(page);
    for (const char* control : {"data-line=\"sim telecom\"", "data-line=\"sim none\"", "data-line=\"signal airplane\"",
                                "data-line=\"carrier ok\"", "data-line=\"carrier error\"", "id=\"opened\"",
                                "data-line=\"network none\"", "data-line=\"network auto\"",
                                "data-cmd=\"tone\"", "data-line=\"mic off\"", "data-line=\"interrupt begin\""})
        EXPECT_NE(page->body.find(control), std::string::npos) << control;
    const httplib::Headers withToken = {{"X-Halvern-Token", pageToken(page->body)}};
    auto run = [&](const std::string& line) {
        auto r = http.Post("/cmd", withToken, line, "text/plain");
        return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
    };
    EXPECT_EQ(run("sim telecom")["ok"], true);
    EXPECT_EQ(run("network none")["ok"], true);
    EXPECT_EQ(run("carrier ok")["ok"], false);
    EXPECT_EQ(run("mic tone 440")["ok"], true);
    EXPECT_EQ(run("interrupt begin")["ok"], true);
    auto opened = http.Get("/opened");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->body, "[]");
}
