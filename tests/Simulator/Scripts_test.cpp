// halvern-sim scripts as users run them: the first run, typing, the keeper, the tall screen, failing lines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <sstream>
#include <tuple>
#include <thread>

#include "UI/Image.h"
#include "SimWalk.h"


TEST(HalvernSim, FirstRunWalkThenSecondLaunchGoesStraightToTheHomePanel) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    // The walk's own processor time, which a busy machine does not stretch as it does wall time.
    auto childSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = childSeconds();
    SimRun first = runWalk(home, kFirstRunWalk, 480);
    double seconds = childSeconds() - before;
    ASSERT_EQ(first.status, 0) << first.err;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)  // the sanitizers slow every step several times over
    (void)seconds;
#else
    EXPECT_LT(seconds, 2.0);
#endif

    // The agreement is not shown again: its expectation fails, naming the line and the reason.
    SimRun again = runWalk(home, "expect \"骚扰拦截\"\n", 568);
    EXPECT_EQ(again.status, 0) << again.err;
    SimRun second = runScript(home, "\n# second launch\nexpect \"同意\"\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find(":3: expect \"同意\": no visible view shows \"同意\""), std::string::npos) << second.err;
}

// The secure input kit walked as a person would, on the screen only tests reach: the password is
// typed on the app's own keyboard (layout and shift keys pressed on the way) and shows only as
// circles; its field offers no menu, so nothing can be pasted into it, while the other field
// takes the text another app copied.
TEST(HalvernSim, SecureInputWalkTypesOnTheAppsKeyboardAndPastesOnlyWhereAllowed) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    std::string shot = fnd::Sandbox::tmp() + "/secure-input.png";
    SimRun r = runWalk(home,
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
                         480, "--test-screen secure-input", kSimWithTestScreens);
    ASSERT_EQ(r.status, 0) << r.err;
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
// first visit that sets the master password on the app's own keyboard (after a refused short one),
// an account added, the settings with their help page and a change of password begun; after the
// background the vault and then the keeper ask for their passwords again (a wrong one first), and
// the account is there.
// Both screen heights, with every picture drawn from the bundle.
TEST(HalvernSim, KeeperWalkFromTheVaultSetsThePasswordAddsAnAccountAndLocksInTheBackground) {
    for (int height : kScreenHeights) {
        std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        std::string shot = fnd::Sandbox::tmp() + "/keeper" + std::to_string(height) + ".png";
        std::string walk = std::string(kFirstRunWalk) + kVaultRegistration + R"walk(tap "密码保险箱"
wait 1
# too short first: the warning, then a password of six
type "abc"
tap "下一步"
)walk" + kKeeperFromItsFirstDoorWalk + R"walk(expect "帐号：me@example.com"
shot keeper.png
# its settings, the help page and the first step of a change of password
tap "设置"
wait 1
tap "帮助"
wait 1
back
wait 1
tap "修改密码"
wait 1
type "abc123"
tap "确认"
wait 1
back
wait 1
back
wait 1
background
foreground
tap "隐私空间"
type "123456"
tap "进入"
wait 3
tap "密码保险箱"
wait 1
expect "登录"
expectnot "帐号：me@example.com"
type "wrong1"
tap "登录"
type "\b\b\b\b\b\babc123"
tap "登录"
wait 2
alert "我知道了"
tap "邮箱"
expect "帐号：me@example.com"
)walk";
        walk.replace(walk.find("shot keeper.png"), 15, "shot " + shot);
        SimRun r = runWalk(home, walk, height);
        ASSERT_EQ(r.status, 0) << height << "\n" << r.err;
        auto picture = ui::Image::imageWithContentsOfFile(shot);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->size(), (ui::Size{640, 2.0 * height}));
    }
}

// A new home folder starts with the sample media the page's file controls name, media the camera,
// the photo library and the microphone take; a home folder in use keeps what its user left there.
TEST(HalvernSim, ANewHomeFolderStartsWithTheSampleMedia) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun first = runScript(home, "camera \"" + home + "/picture.png\"\naddmedia \"" + home + "/photo.jpg\"\nmic \"" + home +
                                       "/voice.wav\"\n");
    ASSERT_EQ(first.status, 0) << first.err;
    fs::remove(home + "/voice.wav");
    std::ofstream(home + "/picture.png") << "mine";
    SimRun again = runScript(home, "");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(home + "/voice.wav"));
    std::ifstream picture(home + "/picture.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(picture), {}), "mine");
}

TEST(HalvernSim, TallScreenGivesTheFourInchLayout) {
    std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runWalk(home, std::string(kFirstRunWalk) + "tree\n", 568);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Window {0, 0, 320, 568}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MetroButton {18, 120, 115, 100}"), std::string::npos);
}

// The screen check from scripts: `check` names each finding of the screen and the key without a
// text (which the simulator also names once on standard error); with --check the first line that
// leaves such a screen fails, and a mended screen passes.
TEST(HalvernSim, CheckNamesWhatTheScreenGetsWrong) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runScript(home, "check\nwait 1\ncheck\n", "--test-screen faults", kSimWithTestScreens);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(":1: check: the screen check found:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cut \"Directory Enquiries, every number placed\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing text \"A key the tables lack\"\n"), std::string::npos) << r.err;
    const std::string named = "halvern-sim: missing text \"A key the tables lack\"";
    ASSERT_NE(r.err.find(named), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(named, r.err.find(named) + 1), std::string::npos) << r.err;

    r = runWalk(home, "wait 1\n", 480, "--test-screen faults", kSimWithTestScreens);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(":1: wait 1: the screen check found:"), std::string::npos) << r.err;

    // Mended, the screen shows nothing cut; the key looked up as it loaded is still named once.
    r = runWalk(home, "tap \"Mend\"\ncheck\n", 480, "--test-screen faults", kSimWithTestScreens);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(":1: tap \"Mend\": the screen check found:\nmissing text \"A key the tables lack\"\n"),
              std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cut \""), std::string::npos) << r.err;
}

// A script's relative file names are the working folder's, else the home folder's, as the page
// finds them: the sample media of a new home serve a script run from anywhere, a file of the
// working folder comes first, and a name found in neither is refused naming both. A home that
// holds files before its first run gets no sample media.
TEST(HalvernSim, AScriptFindsARelativeNameInTheWorkingFolderElseInTheHome) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone", work = tmp + "/work";
    fs::create_directories(work);
    auto run = [&](const std::string& h, const std::string& script) {
        std::ofstream(tmp + "/relative.sim") << script;
        const int raw = std::system(("cd '" + work + "' && " + kSim + " --home '" + h + "' --services none --script " + tmp +
                                     "/relative.sim >/dev/null 2>" + tmp + "/err.txt")
                                        .c_str());
        return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurpFile(tmp + "/err.txt"));
    };
    auto [status, err] = run(home, "camera picture.png\naddmedia photo.jpg\nalbum \"旅行\" photo.jpg\nmic voice.wav\n"
                                   "expectmedia \"Saved Photos\" 1\n");
    EXPECT_EQ(status, 0) << err;

    std::tie(status, err) = run(home, "mic nothing.wav\n");
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("no such file nothing.wav in the working folder " + fs::canonical(work).string() +
                       " nor in the home folder " + home),
              std::string::npos)
        << err;

    std::ofstream(work + "/voice.wav") << "not a sound";
    std::tie(status, err) = run(home, "mic voice.wav\n");
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot hear voice.wav"), std::string::npos) << err;

    const std::string used = tmp + "/used";
    fs::create_directories(used + "/Library");
    std::ofstream(used + "/Library/made-before.txt") << "x";
    std::tie(status, err) = run(used, "");
    EXPECT_EQ(status, 0) << err;
    for (const char* sample : {"picture.png", "photo.jpg", "voice.wav"}) EXPECT_FALSE(fs::exists(used + "/" + sample)) << sample;
}

// `texts` prints what a person reads on the screen: the traffic guide's slide switch by the word its
// track shows, in the app's language, and no picture by its file name; a tap finds the switch by
// that word.
TEST(HalvernSim, TextsPrintsWhatIsDrawnAndWhatATapFinds) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runScript(home, std::string(kFirstRunWalk) +
                                   "alert \"Allow\"\ntap \"流量监控\"\nexpect \"完成设置\"\ntexts\ntap \"开\"\nwait 1\nexpect \"关\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> printed;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.front() == '"' && line.back() == '"') printed.push_back(line.substr(1, line.size() - 2));
    ASSERT_FALSE(printed.empty()) << r.out;
    for (const std::string& t : printed) {
        EXPECT_NE(t.rfind("image", 0), 0u) << t;
        EXPECT_NE(t, "ON");
    }
    // The guide's real-time monitoring starts switched on.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "开"), 1) << r.out;
}

// Settings' 背景使用 prints each segment as drawn, the selected one marked, and a tap on a segment's
// title selects that segment: the camera takes away the picture's rows, the picture brings them
// back. Each text prints once (a button's title is drawn by its title label alone); only the
// switches' words repeat.
TEST(HalvernSim, TextsPrintsEachSegmentAndTheSelectedOneAndATapSelectsASegmentByItsTitle) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    SimRun r = runScript(home, std::string(kFirstRunWalk) + R"(alert "Allow"
tap "Settings"
wait 1
texts
clock
tap "摄像头"
wait 1
expectnot "背景图片选择"
texts
clock
tap "图片"
wait 1
expect "开启背景动画"
texts
)");
    ASSERT_EQ(r.status, 0) << r.err;
    // The three listings, between the clock's lines.
    std::vector<std::vector<std::string>> listings(1);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) listings.emplace_back();
        else if (!line.empty() && line[0] == '"') listings.back().push_back(line);
    }
    ASSERT_EQ(listings.size(), 3u) << r.out;
    const char* const selected[] = {"图片", "摄像头", "图片"};
    for (std::size_t i = 0; i < listings.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& shown = listings[i];
        const std::string other = std::string(selected[i]) == "图片" ? "摄像头" : "图片";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "\"" + std::string(selected[i]) + "\" selected"), 1) << r.out;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "\"" + other + "\""), 1) << r.out;
        for (const std::string& line : shown) {
            EXPECT_EQ(line.find('|'), std::string::npos) << line;
            if (line != "\"开\"" && line != "\"关\"") {
                EXPECT_EQ(std::count(shown.begin(), shown.end(), line), 1) << line;
            }
        }
    }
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
        {"expectnot \"同意\"\n", ":1: expectnot \"同意\": a visible view shows \"同意\""},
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

// The ways the simulator refuses to run end with their status and message every time, run after
// run and several at once: what can be checked before the app boots (the script, the page's
// address, every option's value) is, so nothing of a new home folder is made, neither the one
// named nor the default one; a refusal that comes after the boot (a port already taken) ends while
// the app's background threads run, and must not crash on the way out.
TEST(HalvernSim, EarlyExitsEndWithTheirStatusAndMessageEveryTime) {
    const std::string tmp = fnd::Sandbox::tmp();
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&a), &size), 0);
    const std::string busy = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    const struct {
        std::string options;
        std::string message;
        bool boots;
    } cases[] = {
        {"--script /nonexistent.sim", "halvern-sim: cannot read /nonexistent.sim: No such file or directory\n", false},
        {"--script " + tmp, "halvern-sim: cannot read " + tmp + ": it is a folder\n", false},
        {"--serve nonsense", "halvern-sim: --serve takes ADDR:PORT\n", false},
        {"--serve 127.0.0.1:65536", "halvern-sim: --serve takes ADDR:PORT\n", false},
        {"--serve 127.0.0.1:80x", "halvern-sim: --serve takes ADDR:PORT\n", false},
        {"--serve :8080", "halvern-sim: --serve takes ADDR:PORT\n", false},
        {"--serve " + busy, "halvern-sim: cannot listen on " + busy + "\n", true},
        // An empty value is no value: not the default home, and not the page (served, were it
        // taken for no script, or for the default home without one; on a port taken here, so
        // that such a run ends).
        {"--home '' --serve " + busy, "halvern-sim: --home needs a value\n", false},
        {"--script '' --serve " + busy, "halvern-sim: --script needs a value\n", false},
        {"--counters bogus", "halvern-sim: --counters takes real or sim\n", false},
        {"--battery bogus", "halvern-sim: --battery takes real or sim\n", false},
        {"--server NAME=bogus", "halvern-sim: unknown server name \"NAME\" (see --help)\n", false},
        // An empty URL is no address (served on the taken port, were it taken, so that the run ends).
        {"--server account= --serve " + busy, "halvern-sim: --server takes NAME=URL\n", false},
        {"--server =http://127.0.0.1:1", "halvern-sim: --server takes NAME=URL\n", false},
        {"--server ''", "halvern-sim: --server needs a value\n", false},
        {"--test-screen bogus", "halvern-sim: no test screen \"bogus\" in this build (it has none)\n", false},
    };
    constexpr int kRuns = 12, kSideBySide = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::atomic<int> next{0};
        std::vector<std::string> faults[kSideBySide];
        std::vector<std::thread> runners;
        for (int t = 0; t < kSideBySide; ++t)
            runners.emplace_back([&, t] {
                for (int n; (n = next++) < kRuns;) {
                    const std::string home = tmp + "/home" + std::to_string(n), err = tmp + "/err" + std::to_string(n);
                    const std::string user = tmp + "/user" + std::to_string(n);  // where the default home would be
                    fs::remove_all(home);
                    fs::remove_all(user);
                    fs::create_directory(user);
                    // Once booted, with the loopback services' threads running too.
                    const std::string services = c.boots ? " " : " --services none ";
                    // The leak checker lists the suppressions it used (the text engine's fonts) on
                    // the way out, unasked: only a leak of its own may add to the message.
                    const std::string env = "HOME=" + user + " LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\" ";
                    const int raw = std::system((env + kSim + " --home " + home + services + c.options + " >/dev/null 2>" + err).c_str());
                    const std::string said = slurpFile(err);
                    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 2 || said != c.message)
                        faults[t].push_back("run " + std::to_string(n) + ": " +
                                            (WIFEXITED(raw) ? "status " + std::to_string(WEXITSTATUS(raw)) : "signal " + std::to_string(WTERMSIG(raw))) +
                                            ", said: " + said);
                    if (!c.boots && (fs::exists(home) || !fs::is_empty(user)))
                        faults[t].push_back("run " + std::to_string(n) + " made a home folder");
                }
            });
        for (auto& r : runners) r.join();
        for (const auto& f : faults) EXPECT_TRUE(f.empty()) << f.front();
    }
    close(taken);
}

// A home folder that cannot be used ends the run with the one line that says why, before anything
// is put into it or made beside it.
TEST(HalvernSim, AHomeFolderThatCannotBeUsedIsNamedInOneLine) {
    const std::string tmp = fnd::Sandbox::tmp(), file = tmp + "/home-file";
    std::ofstream(file) << "not a folder";
    const struct {
        std::string home;
        std::string message;
    } cases[] = {
        {file, "halvern-sim: the home folder " + file + " is not a folder\n"},
        {file + "/phone", "halvern-sim: cannot make the home folder " + file + "/phone: Not a directory\n"},
        {"/proc/nonexist/h", "halvern-sim: cannot make the home folder /proc/nonexist/h: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SimRun r = runScript(c.home, "");
        EXPECT_EQ(r.status, 2) << c.home;
        EXPECT_EQ(r.err, c.message) << c.home;
    }
    EXPECT_EQ(slurpFile(file), "not a folder");
}

// The simulated device's counters are 32-bit and wrap; a reboot zeroes them and moves the boot
// moment; the traffic engine reads them where the device keeps them.
