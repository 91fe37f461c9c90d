// The served page, as a browser and as other web sites reach it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "UI/Image.h"
#include "support/RawHttp.h"
#include "SimWalk.h"

using Clock = std::chrono::steady_clock;

// ---- The served page in headless Chromium, driven over its DevTools protocol ----

namespace {

// A child process with its output in a file; stopped (and waited for) when the object goes.
class Child {
public:
    // `inChild` runs in the child before it starts the program (only what is safe after a fork).
    Child(const std::vector<std::string>& argv, const std::string& outFile, void (*inChild)() = nullptr) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (inChild) inChild();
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
    pid_t pid() const { return pid_; }
    // Sends the signal to the child alone and waits up to `seconds` for it to end.
    bool endsAfter(int signal, double seconds) {
        if (pid_ <= 0) return false;
        kill(pid_, signal);
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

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

// The most memory the process has held so far, in KiB (its peak resident set), or -1.
long peakKilobytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Bytes of a random stream (xorshift64*) from `seed`, so that a slice lost, doubled or out of place
// shows.
std::string randomBytes(std::size_t size, std::uint64_t seed) {
    std::string bytes(size, '\0');
    std::uint64_t x = seed;
    for (char& c : bytes) {
        x ^= x >> 12, x ^= x << 25, x ^= x >> 27;
        c = char((x * 0x2545F4914F6CDD1Du) >> 56);
    }
    return bytes;
}

// The largest upload the page says it takes, or 0 where it says none.
std::size_t largestUpload(const std::string& page) {
    const std::string mark = "const largestUpload = ";
    const auto at = page.find(mark);
    return at == std::string::npos ? 0 : std::stoull(page.substr(at + mark.size()));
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
            if (j.is_object() && j.contains("method")) events.push_back(std::move(j));
        }
        return false;
    }
    // The value of a script in the page (a promise's once it settles).
    nlohmann::json eval(const std::string& expression) {
        if (!call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}))
            return nullptr;
        return last["result"]["result"].value("value", nlohmann::json());
    }
    // A key pressed and let go: `key` as the page sees it, `text` what it types ("" for none).
    bool key(const std::string& key, const std::string& text, int keyCode) {
        nlohmann::json down = {{"type", text.empty() ? "rawKeyDown" : "keyDown"}, {"key", key},
                               {"windowsVirtualKeyCode", keyCode}};
        if (!text.empty()) down["text"] = text;
        return call("Input.dispatchKeyEvent", down) &&
               call("Input.dispatchKeyEvent", {{"type", "keyUp"}, {"key", key}, {"windowsVirtualKeyCode", keyCode}});
    }
    // Events the browser sent while the test waited for answers ("Log.entryAdded" ...).
    std::vector<nlohmann::json> events;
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

const std::string kChromium = "/usr/bin/chromium";

// Headless Chromium driven over DevTools, its one tab showing the served page.
struct Browser {
    explicit Browser(const std::string& tmp)
        : dir(tmp),
          process({kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                   "--user-data-dir=" + tmp + "/chromium", "--window-size=800,700", "about:blank"},
                  tmp + "/chromium.txt") {}

    // Connects to the browser and opens `page` in the tab this test drives (a page opened from the
    // command line may not get its input while the browser settles). Empty, or what went wrong.
    std::string open(const std::string& page) {
        int devPort = 0;
        if (!waitFor([&] {
                std::ifstream in(dir + "/chromium/DevToolsActivePort");
                return bool(in >> devPort) && devPort > 0;
            }, 60))
            return "no DevTools port: " + readFile(dir + "/chromium.txt");
        httplib::Client devHttp("127.0.0.1", devPort);
        std::string wsPath;
        if (!waitFor([&] {
                auto res = devHttp.Get("/json/list");
                if (!res || res->status != 200) return false;
                for (auto& t : nlohmann::json::parse(res->body, nullptr, false))
                    if (t.value("type", "") == "page" && t.value("url", "") == "about:blank")
                        wsPath = t.value("webSocketDebuggerUrl", "");
                return !wsPath.empty();
            }, 30))
            return "no tab";
        wsPath = wsPath.substr(wsPath.find('/', std::string("ws://").size()));
        if (!dt.connect(devPort, wsPath)) return "no DevTools connection";
        // On a busy machine the browser may take longer than a call waits to commit the
        // navigation: it is asked again once (a late answer to the first is skipped).
        if (!dt.call("Page.navigate", {{"url", page}}) && !dt.call("Page.navigate", {{"url", page}})) return "no navigation";
        if (!waitFor([&] {
                dt.call("Runtime.evaluate", {{"expression", "document.readyState + location.href"}, {"returnByValue", true}});
                return dt.last["result"]["result"].value("value", "") == "complete" + page;
            }, 20))
            return "the page did not load";
        return {};
    }

    std::string dir;
    Child process;
    DevTools dt;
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
    if (access(kChromium.c_str(), X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
#if defined(__SANITIZE_THREAD__)
    // The page's drags are gestures on the real clock: at ThreadSanitizer's pace the simulator no
    // longer takes them for swipes. The script walks drive the same screens under it.
    GTEST_SKIP() << "real-clock browser gestures do not keep their pace under ThreadSanitizer";
#endif
    std::string tmp = fnd::Sandbox::tmp();
    Child sim({kSim, "--home", tmp + "/phone", "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_TRUE(sim.started());
    const int simPort = servedPort(tmp + "/sim.txt");
    ASSERT_GT(simPort, 0) << readFile(tmp + "/sim.txt");
    std::string page = "http://127.0.0.1:" + std::to_string(simPort) + "/";

    Browser browser(tmp);
    const std::string opened = browser.open(page);
    ASSERT_EQ(opened, "");
    DevTools& dt = browser.dt;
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
    ASSERT_TRUE(waitFor([&] { return find("同意", agree); }, 20));
    const auto a = centre(agree);
    ASSERT_TRUE(reliably([&] { return dt.click(a.first, a.second); }));
    nlohmann::json none;
    ASSERT_TRUE(waitFor([&] { return !find("同意", none); }, 20))
        << "the click did not reach the agreement";
    // A busy machine can hand the page the release more than half a second after the press, which
    // the page rightly sends as a long press; either way the gesture ran and succeeded.
    ASSERT_TRUE(waitFor([&] { const auto c = lastCommand(); return c.find("\u2713 tap ") == 0 || c.find("\u2713 longpress ") == 0; }, 10))
        << lastCommand();

    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(reliably([&] { return dt.drag(left + 250, top + 200, left + 50, top + 200); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    nlohmann::json start;
    ASSERT_TRUE(waitFor([&] { return find("开始体验", start); }, 20)) << "the drags did not reach the last page";
    const auto s = centre(start);
    ASSERT_TRUE(reliably([&] { return dt.click(s.first, s.second); }));
    ASSERT_TRUE(waitFor([&] { return !find("开始体验", none); }, 20));
    auto texts = simHttp.Get("/texts");
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->body.find("同意"), std::string::npos);
    EXPECT_NE(texts->body.find("骚扰拦截"), std::string::npos) << texts->body;  // the home panel's first tile

    // The typing controls send their text as one quoted word, with quotes and backslashes escaped.
    ASSERT_TRUE(dt.call("Runtime.evaluate", {{"expression", R"(document.getElementById('copied').value = 'say "hi" \\ now';
        document.querySelector('[data-cmd=pasteboard]').click(); 0)"}}));
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 pasteboard \"say \\\"hi\\\" \\\\ now\""; }, 10))
        << lastCommand();
}

namespace {

// A request the page's server refuses: promptly, with its status and a reason in its JSON answer.
struct Refused {
    const char* name;
    raw_http::Answer answer;
    int status;
    std::string says;
};

void expectRefused(const Refused& c) {
    EXPECT_EQ(c.answer.status, c.status) << c.name << ": " << c.answer.head;
    auto j = nlohmann::json::parse(c.answer.body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << c.name << ": " << c.answer.body;
    EXPECT_FALSE(j.value("ok", true)) << c.name;
    EXPECT_NE(j.value("error", "").find(c.says), std::string::npos) << c.name << ": " << c.answer.body;
    EXPECT_LT(c.answer.seconds, 3.0) << c.name;
}

}  // namespace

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
    const Refused cases[] = {
        {"no token", send("shake", "Content-Type: text/plain\r\n"), 403, "token"},
        {"wrong token", send("shake", "X-Halvern-Token: " + std::string(32, '0') + "\r\nContent-Type: text/plain\r\n"), 403,
         "token"},
        {"another site", send("shake", withToken + "Origin: http://evil.example\r\n"), 403, "other sites"},
        {"a host name of some site", send("shake", withToken, "evil.example:" + std::to_string(port)), 403,
         "unknown host"},
        {"a second host", send("shake", withToken + "Host: evil.example\r\n"), 400, "more than one Host"},
        {"a second origin", send("shake", withToken + "Origin: http://" + host + "\r\nOrigin: http://evil.example\r\n"),
         400, "more than one Origin"},
        {"a form", send("shake", "X-Halvern-Token: " + token + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
         415, "text/plain"},
        {"not UTF-8", send("tap \"\xff\xfe\""), 400, "not UTF-8"},
        {"shot outside the home folder", send("shot " + tmp + "/outside.png"), 200, "shots only inside"},
        {"shot climbing out", send("shot ../../outside.png"), 200, "shots only inside"},
        {"shot over the app's files", send("shot ../Library/Preferences.png"), 200, "shots only inside"},
        {"shot naming the home's own files", send("shot " + home + "/Library/Preferences.png"), 200, "shots only inside"},
        {"shot into a folder that is not there", send("shot \"no such folder/x.png\""), 200, "No such file or directory"},
        {"huge length", command("", withToken, host, "1000000000000"), 413, "larger than"},
        {"negative length", command("", withToken, host, "-5"), 400, "not a byte count"},
        {"gzip bomb", send(bomb, withToken + "Content-Encoding: gzip\r\n"), 413, "inflates to more than"},
    };
    for (const auto& c : cases) expectRefused(c);
    EXPECT_FALSE(fs::exists(tmp + "/outside.png"));
    EXPECT_FALSE(fs::exists(home + "/Library/Preferences.png"));

    auto shot = send("shot inside.png");
    EXPECT_EQ(shot.body, "{\"ok\":true}");
    EXPECT_TRUE(fs::exists(home + "/shots/inside.png"));

    // Idle connections do not stall the page, nor do a thousand that send a header line a second.
    const std::vector<int> idle = raw_http::openIdle(port, 200);
    ASSERT_GT(idle.size(), 150u);
    auto texts = raw_http::exchange(port, "GET /texts HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    // Answered well before the 5 s the idle connections are given, so not only once they were let go.
    EXPECT_EQ(texts.status, 200);
    EXPECT_LT(texts.seconds, 4.0);
    for (int fd : idle) ::close(fd);
    if (!raw_http::allowOpenFiles(4096)) GTEST_SKIP() << "needs 4096 open files (ulimit -n)";
    raw_http::SlowCrowd crowd(port, 1000);
    ASSERT_GT(crowd.opened(), 900u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto start = std::chrono::steady_clock::now();
    texts = raw_http::exchange(port, "GET /texts HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 3);
    EXPECT_EQ(texts.status, 200);
    // Well before the crowd's connections, 1.5 s old, reach their 5 s and are let go.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
}

namespace {

// A simulator serving its page on a port of its own, the page as a browser first gets it, and its
// commands as the page's buttons send them.
struct ServedPhone {
    ServedPhone(const std::vector<std::string>& args, const std::string& outFile, void (*inChild)() = nullptr)
        : sim(args, outFile, inChild), port(servedPort(outFile)) {
        if (port <= 0) return;
        http = std::make_unique<httplib::Client>("127.0.0.1", port);
        if (auto got = http->Get("/")) page = got->body;
    }
    nlohmann::json run(const std::string& line) {
        auto r = http->Post("/cmd", {{"X-Halvern-Token", pageToken(page)}}, line, "text/plain");
        return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
    }
    // The Host header a raw request to the page carries.
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    Child sim;
    int port = 0;
    std::unique_ptr<httplib::Client> http;
    std::string page;
};

}  // namespace

TEST(HalvernSim, ServedPageOffersThePhoneLineControlsAndListsOpenedURLs) {
    std::string tmp = fnd::Sandbox::tmp();
    ServedPhone phone({kSim, "--home", tmp + "/phone", "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    for (const char* control : {"data-line=\"sim telecom\"", "data-line=\"sim none\"", "data-line=\"signal airplane\"",
                                "data-line=\"carrier ok\"", "data-line=\"carrier error\"", "id=\"opened\"",
                                "data-line=\"network none\"", "data-line=\"network auto\"",
                                "data-cmd=\"tone\"", "data-line=\"mic off\"", "data-line=\"interrupt begin\""})
        EXPECT_NE(phone.page.find(control), std::string::npos) << control;
    EXPECT_EQ(phone.run("sim telecom")["ok"], true);
    EXPECT_EQ(phone.run("network none")["ok"], true);
    EXPECT_EQ(phone.run("carrier ok")["ok"], false);
    EXPECT_EQ(phone.run("mic tone 440")["ok"], true);
    EXPECT_EQ(phone.run("interrupt begin")["ok"], true);
    auto opened = phone.http->Get("/opened");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->body, "[]");
}

// The camera and the URL safety service from the page: its controls, and pictures only from the
// home folder.
TEST(HalvernSim, ServedPageHoldsPicturesUpToTheCameraFromTheHomeFolderOnly) {
    std::string tmp = fnd::Sandbox::tmp();
    ServedPhone phone({kSim, "--home", tmp + "/phone", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    for (const char* control : {"data-template='camera qr {\"qrtext\"}'", "data-template='camera {\"campic\"}'",
                                "data-line=\"camera none\"", "data-line=\"revoke camera\"",
                                "data-template=\"urlsafety {safedomain} {safeverdict}\""})
        EXPECT_NE(phone.page.find(control), std::string::npos) << control;
    EXPECT_EQ(phone.run("camera qr \"http://safe.test/\"")["ok"], true);
    EXPECT_EQ(phone.run("urlsafety danger.test dangerous")["ok"], true);
    // A picture outside the home folder is out of the page's reach; one inside it is not.
    const std::string outside = tmp + "/outside.png";
    fs::copy_file(tmp + "/phone/Device/Camera/picture.png", outside);
    EXPECT_EQ(phone.run("camera " + outside)["ok"], false);
    EXPECT_EQ(phone.run("camera Device/Camera/picture.png")["ok"], true);
    EXPECT_EQ(phone.run("camera none")["ok"], true);
    EXPECT_FALSE(fs::exists(tmp + "/phone/Device/Camera/picture.png"));
}

namespace {

// Page screenshots are kept where HALVERN_PAGE_SHOTS names a folder (to look at them); else dropped.
void keepScreenshot(DevTools& dt, const std::string& name) {
    const char* folder = std::getenv("HALVERN_PAGE_SHOTS");
    if (!folder || !dt.call("Page.captureScreenshot", {{"format", "png"}})) return;
    const std::string data = dt.last["result"].value("data", "");
    std::string bytes;
    int bits = 0, value = 0;
    for (char c : data) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        if (!at || !c) continue;
        value = (value << 6) | int(at - digits);
        if ((bits += 6) >= 8) bytes += char((value >> (bits -= 8)) & 0xff);
    }
    std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary) << bytes;
}

}  // namespace

// The page as a person uses it beside the phone: the phone and the last result stay in view while
// the controls scroll, every field has its label, keys typed on the phone reach its field, Enter in a
// field runs its command and printed output is shown; an idle phone sends no pictures, a stopped
// simulator is shown as stopped without a stream of errors, and a restarted one is taken up again.
TEST(HalvernSim, ServedPageKeepsThePhoneInViewTypesAndOutlivesARestart) {
    if (access(kChromium.c_str(), X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    auto simulator = [&](int port) {
        return std::make_unique<Child>(std::vector<std::string>{kSimWithTestScreens, "--home", home, "--services", "none",
                                                                "--test-screen", "secure-input", "--serve",
                                                                "127.0.0.1:" + std::to_string(port)},
                                       tmp + "/sim.txt");
    };
    auto sim = simulator(0);
    const int port = servedPort(tmp + "/sim.txt");
    ASSERT_GT(port, 0) << readFile(tmp + "/sim.txt");
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/";
    httplib::Client simHttp("127.0.0.1", port);
    auto texts = [&] {
        auto res = simHttp.Get("/texts");
        return res ? res->body : std::string();
    };

    Browser browser(tmp);
    ASSERT_EQ(browser.open(page), "");
    DevTools& dt = browser.dt;
    ASSERT_TRUE(dt.call("Page.bringToFront", nlohmann::json::object()));
    dt.call("Emulation.setFocusEmulationEnabled", {{"enabled", true}});
    ASSERT_TRUE(dt.call("Log.enable", nlohmann::json::object()));
    auto lastCommand = [&] { return dt.eval("document.getElementById('last').textContent").get<std::string>(); };
    // Waits for the page to have drawn, as input reaches a page only then.
    ASSERT_EQ(dt.eval("new Promise(done => { const go = () => requestAnimationFrame(() => requestAnimationFrame(() => done(1)));"
                      " const img = document.getElementById('screen'); if (img.complete) go(); else img.onload = go; })"),
              1);

    // Every field has a visible label tied to it, and the banners are named as the phone shows them.
    EXPECT_EQ(dt.eval("[...document.querySelectorAll('input, select')].filter(e => !e.labels.length ||"
                      " !e.labels[0].textContent.trim() || !e.labels[0].getClientRects().length).map(e => e.id).join(' ')"),
              "");
    EXPECT_EQ(dt.eval("[...document.getElementById('key').options].filter(o => !o.text || o.text === o.value).length"), 0);

    // At each size the list is scrolled to its foot and its last control used: the phone and the
    // result stay in view, and the command's printed output is shown.
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1024, 640}, std::pair{820, 700}}) {
        ASSERT_TRUE(dt.call("Emulation.setDeviceMetricsOverride",
                            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}}));
        auto button = dt.eval("(() => { const b = document.querySelector('[data-cmd=line]');"
                              " document.getElementById('line').value = 'clock'; b.scrollIntoView({block: 'end'});"
                              " const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2,"
                              " document.getElementById('controls').scrollTop]; })()");
        ASSERT_TRUE(button.is_array()) << dt.last.dump();
        EXPECT_GT(button[2].get<double>(), 0) << width << ": the list did not need scrolling";
        ASSERT_TRUE(dt.click(button[0].get<double>(), button[1].get<double>()));
        ASSERT_TRUE(waitFor([&] { return lastCommand().rfind("\u2713 clock\n", 0) == 0; }, 10)) << lastCommand();
        EXPECT_NE(lastCommand().find("T"), std::string::npos) << lastCommand();  // 2026-...T...+00:00 Zone
        auto inView = dt.eval("(() => { const inside = id => { const r = document.getElementById(id).getBoundingClientRect();"
                              " return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight; };"
                              " return [inside('screen'), inside('last'), document.scrollingElement.scrollWidth <= innerWidth]; })()");
        EXPECT_EQ(inView, nlohmann::json::parse("[true,true,true]")) << width << "x" << height;
        keepScreenshot(dt, "page-" + std::to_string(width) + "x" + std::to_string(height));
    }

    // Enter in a page field runs its command: the answer field on the phone takes the touch.
    ASSERT_EQ(dt.eval("(() => { const f = document.getElementById('line'); f.value = 'tap \"Answer\"'; f.focus(); return 1; })()"), 1);
    ASSERT_TRUE(dt.key("Enter", "\r", 13));
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 tap \"Answer\""; }, 10)) << lastCommand();
    // Keys typed with the phone in focus go to that field.
    ASSERT_EQ(dt.eval("document.getElementById('screen').focus(), document.activeElement.id"), "screen");
    for (const char* k : {"h", "i"}) ASSERT_TRUE(dt.key(k, k, std::toupper(k[0])));
    ASSERT_TRUE(waitFor([&] { return texts().find("\"hi\"") != std::string::npos; }, 10)) << texts() << lastCommand();
    ASSERT_TRUE(dt.key("Backspace", "", 8));
    ASSERT_TRUE(waitFor([&] { return texts().find("\"h\"") != std::string::npos; }, 10)) << texts() << lastCommand();
    keepScreenshot(dt, "page-typed");

    // The contacts controls work with their own defaults: a named contact, then a field of it. A
    // control whose field is empty says so and sends nothing.
    ASSERT_EQ(dt.eval("document.querySelector(\"[data-template^='contact {']\").click(), 1"), 1);
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 contact \"张 三\" 13800000001"; }, 10)) << lastCommand();
    ASSERT_EQ(dt.eval("document.querySelector(\"[data-template^='contactfield']\").click(), 1"), 1);
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 contactfield \"张 三\" email \"zhang@example.com\""; }, 10))
        << lastCommand();
    ASSERT_EQ(dt.eval("document.getElementById('wav').value = ' ', document.querySelector('[data-cmd=mic]').click(), 1"), 1);
    EXPECT_EQ(lastCommand(), "\u2717 Play in\nthe field \"Sound file\" is empty");

    // Idle, the page fetches no picture: only a changed screen is sent, and the status bar's
    // minute is the one change an idle phone makes.
    const std::string countFrames = "performance.getEntriesByType('resource').filter(e => e.name.includes('/screen.png')).length";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int before = dt.eval(countFrames).get<int>();
    const auto minute = [] { return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    const auto minuteBefore = minute();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_LE(dt.eval(countFrames).get<int>() - before, minute() == minuteBefore ? 0 : 1);

    // Stopped, the page says so and looks for the simulator again without an error a second.
    const std::string oldToken = dt.eval("token").get<std::string>();
    ASSERT_TRUE(sim->endsAfter(SIGTERM, 5));
    ASSERT_TRUE(waitFor([&] { return dt.eval("document.body.classList.contains('stopped')") == true; }, 5));
    dt.events.clear();
    std::this_thread::sleep_for(std::chrono::seconds(6));
    dt.eval("0");
    int errors = 0;
    for (auto& e : dt.events)
        if (e.value("method", "") == "Log.entryAdded" && e["params"]["entry"].value("level", "") == "error") ++errors;
    EXPECT_LE(errors, 3) << "errors in 6 s while stopped";
    keepScreenshot(dt, "page-stopped");

    // Started again on the same port, the open page takes the new run's token and its commands work.
    sim = simulator(port);
    // A new run launches the app before it serves: slow under a sanitizer on a busy machine.
    ASSERT_TRUE(waitFor([&] { return dt.eval("document.body.classList.contains('stopped')") == false; }, 60))
        << readFile(tmp + "/sim.txt");
    auto fresh = simHttp.Get("/");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(dt.eval("token"), pageToken(fresh->body));
    EXPECT_NE(dt.eval("token"), oldToken);
    ASSERT_EQ(dt.eval("document.querySelector('[data-line=shake]').click(), 1"), 1);
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 shake"; }, 10)) << lastCommand();
}

// A signal ends the served simulator promptly whatever it is doing, a page's wait is bounded.
TEST(HalvernSim, ServedSimulatorEndsPromptlyAtASignalEvenInALongWait) {
    const std::string tmp = fnd::Sandbox::tmp();
    for (int signal : {SIGTERM, SIGINT}) {
        const std::string out = tmp + "/sim" + std::to_string(signal) + ".txt";
        ServedPhone phone({kSim, "--home", tmp + "/phone", "--services", "none", "--serve", "127.0.0.1:0"}, out);
        ASSERT_FALSE(phone.page.empty()) << readFile(out);
        auto refused = phone.run("wait 9300000000");
        EXPECT_EQ(refused.value("ok", true), false);
        EXPECT_NE(refused.value("error", "").find("at most 600 seconds"), std::string::npos) << refused.dump();
        std::thread waiting([&] { phone.run("wait 500"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto start = Clock::now();
        EXPECT_TRUE(phone.sim.endsAfter(signal, 5)) << strsignal(signal);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 4.0) << strsignal(signal);
        waiting.join();
    }
}

// What the simulator had to tell at its start (a store set aside) is in the page's events too.
TEST(HalvernSim, ServedPageTellsOfAStoreSetAside) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    fs::create_directories(home + "/Services");
    std::ofstream(home + "/Services/Cloud.sqlite") << std::string(4096, 'x');
    ServedPhone phone({kSim, "--home", home, "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    phone.http->set_read_timeout(5, 0);
    std::string events;
    phone.http->Get("/events", [&](const char* data, std::size_t size) {
        events.append(data, size);
        return events.find("Cloud1.sqlite") == std::string::npos;
    });
    EXPECT_NE(events.find("could not be opened"), std::string::npos) << events;
    EXPECT_NE(events.find("it was set aside as " + home + "/Services/Cloud1.sqlite and a new one started"), std::string::npos)
        << events;
}

// Every control of the page, pressed once with the values it starts with, sends a command the
// simulator takes: none stops at an empty field or a choice the command refuses. What the device
// says to a command at that moment (no call to hang up) is its answer, not a fault of the control;
// but on a new home folder the controls that name a file find it there.
TEST(HalvernSim, ServedPageControlsEachWorkWithTheirOwnDefaults) {
    if (access(kChromium.c_str(), X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    const std::string tmp = fnd::Sandbox::tmp();
    Child sim({kSim, "--home", tmp + "/phone", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    const int port = servedPort(tmp + "/sim.txt");
    ASSERT_GT(port, 0) << readFile(tmp + "/sim.txt");
    Browser browser(tmp);
    ASSERT_EQ(browser.open("http://127.0.0.1:" + std::to_string(port) + "/"), "");
    DevTools& dt = browser.dt;
    // Presses the control; the page then shows what came of it: "✓ line", or "✗ line" (or the
    // button's name) and the reason.
    ASSERT_EQ(dt.eval(R"(window.press = i => {
        const b = document.querySelectorAll('#controls button')[i];
        last.textContent = '';
        b.click();
        return b.closest('fieldset').querySelector('legend').textContent + ': ' + b.textContent.trim();
      }, 1)"),
              1);
    const int buttons = dt.eval("document.querySelectorAll('#controls button').length").get<int>();
    ASSERT_GT(buttons, 40);
    std::string faults, answers;
    for (int i = 0; i < buttons; ++i) {
        const auto name = dt.eval("press(" + std::to_string(i) + ")");
        ASSERT_TRUE(name.is_string()) << i << ": " << dt.last.dump();
        std::string said;
        waitFor([&] {
            const auto shown = dt.eval("last.textContent");
            said = shown.is_string() ? shown.get<std::string>() : std::string();
            return !said.empty();
        }, 60);
        answers += name.get<std::string>() + " -> " + said + "\n";
        // A refusal of the control itself: an empty field, or the command's own words refused.
        const auto newline = said.find('\n');
        const std::string line = said.substr(0, newline), reason = newline == std::string::npos ? "" : said.substr(newline + 1);
        const std::string word = line.substr(0, line.find(' ', 4)).substr(std::min<std::size_t>(line.size(), 4));
        const bool refused = line.rfind("\u2717 ", 0) == 0 &&
                             (reason.find(" is empty") != std::string::npos || reason.rfind(word + " takes", 0) == 0 ||
                              reason.find("unknown command") != std::string::npos);
        if (said.empty() || refused) faults += name.get<std::string>() + " -> " + (said.empty() ? "no answer" : said) + "\n";
    }
    EXPECT_EQ(faults, "") << answers;
    for (const char* fileControl : {"Camera: Hold up -> \u2713 camera \"picture.png\"\n",
                                    "Photo library: Add to saved photos -> \u2713 addmedia \"photo.jpg\"\n",
                                    "Photo library: Add to album -> \u2713 album \"旅行\" \"photo.jpg\"\n",
                                    "Microphone: Play in -> \u2713 mic \"voice.wav\"\n"})
        EXPECT_NE(answers.find(fileControl), std::string::npos) << fileControl << "\n" << answers;
}

namespace {
const std::string kSamples = std::string(HALVERN_RESOURCES_DIR) + "/../Simulator/samples";
}  // namespace

// Each control that names a file takes it as the others do: a name inside the home folder plays or
// shows; a path outside it, named whole or climbing out, is refused with the same answer.
TEST(HalvernSim, ServedPageFileControlsReachOnlyTheHomeFolder) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone", outside = tmp + "/outside";
    fs::create_directories(home);
    fs::create_directories(outside);
    for (const char* sample : {"picture.png", "photo.jpg", "voice.wav"}) {
        fs::copy_file(kSamples + "/" + sample, home + "/mine-" + sample);
        fs::copy_file(kSamples + "/" + sample, outside + "/mine-" + sample);
    }
    ServedPhone phone({kSim, "--home", home, "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    const std::string refusal = "the page reaches files only inside the home folder " + home;
    const struct {
        const char* command;
        const char* file;
    } controls[] = {{"camera", "mine-picture.png"},
                    {"addmedia", "mine-photo.jpg"},
                    {"album \"旅行\"", "mine-photo.jpg"},
                    {"mic", "mine-voice.wav"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.command);
        const std::string command = std::string(c.command) + " ";
        auto inside = phone.run(command + "\"" + c.file + "\"");
        EXPECT_EQ(inside["ok"], true) << inside.dump();
        for (const std::string& path : {outside + "/" + c.file, "../outside/" + std::string(c.file)}) {
            auto refused = phone.run(command + "\"" + path + "\"");
            EXPECT_EQ(refused["ok"], false) << path;
            EXPECT_EQ(refused.value("error", ""), refusal) << path;
        }
    }
}

// A file picked on the user's computer lands in the home folder under its own name, written whole
// and readable by its owner alone, for the page's own run only; no name reaches outside the home
// folder, hides, or replaces a folder or a link, and no body larger than the page says is read.
TEST(HalvernSim, ServedPageUploadsAFileIntoTheHomeFolderOnly) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    ServedPhone phone({kSim, "--home", home, "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    const int port = phone.port;
    const std::string host = phone.host(), token = pageToken(phone.page);
    const std::size_t largest = largestUpload(phone.page);
    ASSERT_GT(largest, 0u);
    EXPECT_GE(largest, std::size_t(16) << 20);  // room for a short video

    const std::string photo = readFile(kSamples + "/photo.jpg");
    auto upload = [&](const std::string& name, const std::string& body, const std::string& headers, std::size_t length) {
        return raw_http::exchange(port, "POST /upload?name=" + name + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers +
                                            "Content-Type: application/octet-stream\r\nContent-Length: " +
                                            std::to_string(length) + "\r\n\r\n" + body);
    };
    const std::string withToken = "X-Halvern-Token: " + token + "\r\n";
    auto send = [&](const std::string& name, const std::string& headers = {}) {
        return upload(name, photo, headers.empty() ? withToken : headers, photo.size());
    };

    auto good = send("%E7%85%A7%E7%89%87%201.jpg");  // 照片 1.jpg
    EXPECT_EQ(good.status, 200) << good.head;
    EXPECT_EQ(good.body, "{\"file\":\"照片 1.jpg\",\"ok\":true}");
    EXPECT_EQ(readFile(home + "/照片 1.jpg"), photo);
    EXPECT_EQ(fs::status(home + "/照片 1.jpg").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(phone.run("addmedia \"照片 1.jpg\"")["ok"], true);
    // One sent compressed lands as the bytes it inflates to, however its pieces fall.
    const std::string packed = raw_http::gzipOfZeros(std::size_t(3) << 20);
    auto inflated = upload("zeros.bin", packed, withToken + "Content-Encoding: gzip\r\n", packed.size());
    EXPECT_EQ(inflated.status, 200) << inflated.body;
    EXPECT_TRUE(readFile(home + "/zeros.bin") == std::string(std::size_t(3) << 20, '\0'));

    fs::create_directories(tmp + "/elsewhere");
    std::ofstream(tmp + "/elsewhere/kept.jpg") << "kept";
    fs::create_symlink(tmp + "/elsewhere/kept.jpg", home + "/link.jpg");
    // Where an upload could land: the home folder and the folder a link leads to.
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& folder : {home, tmp + "/elsewhere"})
            for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    const std::string bomb = raw_http::gzipOfZeros(largest + 1);
    const Refused cases[] = {
        {"no token", send("a.jpg", "Origin: http://" + host + "\r\n"), 403, "token"},
        {"wrong token", send("a.jpg", "X-Halvern-Token: " + std::string(32, '0') + "\r\n"), 403, "token"},
        {"another site", send("a.jpg", withToken + "Origin: http://evil.example\r\n"), 403, "other sites"},
        {"too large", upload("a.jpg", "", withToken, largest + 1), 413, "larger than " + std::to_string(largest)},
        {"inflating to more", upload("a.jpg", bomb, withToken + "Content-Encoding: gzip\r\n", bomb.size()), 413,
         "inflates to more than " + std::to_string(largest)},
        {"a command as large", raw_http::exchange(port, "POST /cmd HTTP/1.1\r\nHost: " + host + "\r\n" + withToken +
                                                           "Content-Type: text/plain\r\nContent-Length: 100000\r\n\r\n"),
         413, "larger than 65536"},
        {"climbing out", send("..%2Felsewhere%2Fa.jpg"), 400, "plain name"},
        {"a folder", send("Library%2Fa.jpg"), 400, "plain name"},
        {"an absolute path", send("%2Ftmp%2Fa.jpg"), 400, "plain name"},
        {"a backslash", send("a%5Cb.jpg"), 400, "plain name"},
        {"dot dot", send(".."), 400, "plain name"},
        {"hidden", send(".a.jpg"), 400, "plain name"},
        {"no name", send(""), 400, "plain name"},
        {"a control character", send("a%0A.jpg"), 400, "plain name"},
        {"not UTF-8", send("a%FF.jpg"), 400, "plain name"},
        {"too long a name", send(std::string(252, 'a') + ".jpg"), 400, "plain name"},
        {"the app's folder", send("Library"), 409, "folder or a link"},
        {"a link out of the home folder", send("link.jpg"), 409, "folder or a link"},
    };
    for (const auto& c : cases) expectRefused(c);
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(readFile(tmp + "/elsewhere/kept.jpg"), "kept");
}

// An upload that fails in any way leaves the home folder as it was: refused before its body
// (no length, chunked, too large), cut short, sent too slowly, or
// failing to write on a full disk (a file size limit stands in for it). The body is renamed over
// the file only when whole, and the temporary file beside it never stays. Names up to the 255
// bytes the check allows land whole, whatever room the temporary file's name needs.
TEST(HalvernSim, ServedPageUploadThatFailsLeavesTheHomeFolderAsItWas) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    constexpr rlim_t kLargestFile = 2 << 20;
    ServedPhone phone({kSim, "--home", home, "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt", [] {
        // Writing past the limit fails (EFBIG) as on a full disk, instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLargestFile, kLargestFile};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    const int port = phone.port;
    const std::string host = phone.host(), token = pageToken(phone.page);
    const std::string head = "POST /upload?name=picture.png HTTP/1.1\r\nHost: " + host + "\r\nX-Halvern-Token: " + token +
                             "\r\nContent-Type: application/octet-stream\r\n";
    auto length = [](std::size_t n) { return "Content-Length: " + std::to_string(n) + "\r\n\r\n"; };
    // The same upload declared a form: the body is then not the file's bytes.
    const std::string formHead = head.substr(0, head.find("Content-Type:"));
    const std::string multipart = "--XX\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../a/b" + std::string(1, '\0') +
                                  "c\"\r\nContent-Type: image/png\r\n\r\nPNG\r\n--XX--\r\n";
    const std::string encoded = "name=voice.wav&" + std::string(9000, 'e');
    // What an upload into the home folder could change: the files and folders at its top.
    auto topOfHome = [&] {
        std::map<std::string, std::string> files;
        for (auto& e : fs::directory_iterator(home))
            files[e.path().filename().string()] = e.is_regular_file() ? readFile(e.path().string()) : "(folder)";
        return files;
    };
    const auto before = topOfHome();
    ASSERT_EQ(before.at("picture.png"), readFile(kSamples + "/picture.png"));

    const std::string photo = readFile(kSamples + "/photo.jpg");
    const struct {
        const char* name;
        raw_http::Answer answer;
        int status;  // 0: any refusal
    } failures[] = {
        {"no length, the sender closing its side", raw_http::exchange(port, head + "\r\nabcdef", 5, true), 411},
        {"no length, the connection left open", raw_http::exchange(port, head + "\r\nabcdef", 5), 411},
        {"chunked", raw_http::exchange(port, head + "Transfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n0\r\n\r\n"), 411},
        {"cut short", raw_http::exchange(port, head + length(photo.size() + 1) + photo, 5, true), 0},
        {"a slow sender", raw_http::trickle(port, head + length(200), std::string(200, 'x'), std::chrono::milliseconds(100), 10), 0},
        {"a full disk", raw_http::exchange(port, head + length(kLargestFile + 1) + std::string(kLargestFile + 1, 'x'), 10), 500},
        {"a multipart form",
         raw_http::exchange(port, formHead + "Content-Type: multipart/form-data; boundary=XX\r\n" + length(multipart.size()) + multipart), 415},
        {"a url-encoded form",
         raw_http::exchange(port, formHead + "Content-Type: application/x-www-form-urlencoded\r\n" + length(encoded.size()) + encoded), 415},
        {"a name the next launch would remove as a temporary file's",
         raw_http::exchange(port, fnd::text::replaceAll(head, "picture.png", "clip.part-999999-1") + length(photo.size()) + photo), 400},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_NE(f.answer.status, 200) << f.answer.head << "\n" << f.answer.body;
        if (f.status) {
            EXPECT_EQ(f.answer.status, f.status) << f.answer.head << "\n" << f.answer.body;
        }
    }
    // The slow sender is cut off once it is plainly too slow, not when it is done.
    EXPECT_LT(failures[4].answer.seconds, 8.0);
    EXPECT_EQ(topOfHome(), before);

    // Every name the check allows lands whole: 255 bytes of letters or of three-byte characters.
    std::string chinese;
    for (int i = 0; i < 85; ++i) chinese += "\xe4\xb8\xad";  // 中
    const std::string rest = head.substr(head.find(" HTTP/1.1"));
    for (const std::string& name : {std::string(242, 'a'), std::string(243, 'b'), std::string(255, 'c'), chinese}) {
        SCOPED_TRACE(name.size());
        std::string query;
        for (unsigned char c : name) query += c < 0x80 ? std::string(1, char(c)) : "%" + fnd::text::hex(&c, 1);
        auto a = raw_http::exchange(port, "POST /upload?name=" + query + rest + length(photo.size()) + photo);
        EXPECT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(readFile(home + "/" + name), photo);
    }
    auto tooLong = raw_http::exchange(port, "POST /upload?name=" + std::string(256, 'd') + rest + length(photo.size()) + photo);
    EXPECT_EQ(tooLong.status, 400) << tooLong.body;
    for (auto& e : fs::directory_iterator(home))
        EXPECT_FALSE(fnd::FileManager::isTemporaryName(e.path().filename().string())) << e.path();
}

// An upload is bounded by its progress, not by the 5 s a request has: the largest one the page
// allows lands while it keeps coming, here at 10 MiB/s (over 6 s), going to its file as it comes
// (the simulator's memory grows by far less than the upload), and one that trickles or stops is
// refused within a few seconds with the reason, leaving the file it named as it was.
TEST(HalvernSim, ServedPageUploadLandsWhileItKeepsComingAndOneThatStallsIsRefusedWithItsReason) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    ServedPhone phone({kSim, "--home", home, "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    const int port = phone.port;
    const std::string host = phone.host(), token = pageToken(phone.page);
    const std::size_t largest = largestUpload(phone.page);
    ASSERT_GT(largest, 0u);
    auto head = [&](std::size_t length) {
        return "POST /upload?name=video.mp4 HTTP/1.1\r\nHost: " + host + "\r\nX-Halvern-Token: " + token +
               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    const std::string video = randomBytes(largest, 0x9E3779B97F4A7C15u);
    constexpr std::size_t kSteady = std::size_t(10) << 20;  // bytes a second
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    };

    const long peakBefore = peakKilobytes(phone.sim.pid());
    ASSERT_GT(peakBefore, 0);
    const raw_http::Answer landed = raw_http::paced(port, head(video.size()), video, kSteady, 30);
    EXPECT_EQ(landed.status, 200) << landed.head << "\n" << landed.body;
    EXPECT_EQ(landed.body, "{\"file\":\"video.mp4\",\"ok\":true}");
    EXPECT_GT(landed.seconds, 5.5);  // longer than a request may take
    EXPECT_TRUE(bytesOf(home + "/video.mp4") == video) << fs::file_size(home + "/video.mp4") << " bytes landed";
    EXPECT_LT(peakKilobytes(phone.sim.pid()) - peakBefore, long(largest / 1024 / 4)) << "KiB more at the peak";

    auto topOfHome = [&] {
        std::map<std::string, std::string> files;
        for (auto& e : fs::directory_iterator(home))
            files[e.path().filename().string()] = e.is_regular_file() ? bytesOf(e.path().string()) : "(folder)";
        return files;
    };
    const auto before = topOfHome();
    const struct {
        const char* name;
        raw_http::Answer answer;
        std::string says;
    } stalls[] = {
        {"a byte every 100 ms", raw_http::trickle(port, head(4096), std::string(4096, 't'), std::chrono::milliseconds(100), 10),
         "came too slowly"},
        {"a steady start that stops", raw_http::paced(port, head(video.size()), std::string(video.size(), 's'), kSteady, 10, 2 << 20),
         "nothing arrived"},
    };
    for (const auto& c : stalls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer.status, 408) << c.answer.head;
        const auto j = nlohmann::json::parse(c.answer.body, nullptr, false);
        EXPECT_FALSE(j.is_object() && j.value("ok", true)) << c.answer.body;
        EXPECT_NE(c.answer.body.find(c.says), std::string::npos) << c.answer.body;
        EXPECT_LT(c.answer.seconds, 4.5);
    }
    EXPECT_TRUE(topOfHome() == before);
    for (auto& e : fs::directory_iterator(home))
        EXPECT_FALSE(fnd::FileManager::isTemporaryName(e.path().filename().string())) << e.path();
}

// Uploads that keep above the page's least pace land whole, however many come at once and however
// their senders slice them: eight at once at 300 KiB/s (the bound is 256 KiB/s), each in slices 1.2 s
// apart, so that one 2 s stretch may bring a single slice, less than 512 KiB.
TEST(HalvernSim, ServedPageUploadsJustAboveTheLeastPaceLandTogether) {
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    ServedPhone phone({kSim, "--home", home, "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    const std::string host = phone.host(), token = pageToken(phone.page);
    constexpr std::size_t kPace = std::size_t(300) << 10;  // bytes a second
    constexpr auto kSlices = std::chrono::milliseconds(1200);
    constexpr std::size_t kSize = kPace * 12 / 10 * 8;    // eight slices

    std::vector<std::string> clips;
    for (std::uint64_t i = 1; i <= 8; ++i) clips.push_back(randomBytes(kSize, 0x9E3779B97F4A7C15u * i));
    std::vector<raw_http::Answer> answers(clips.size());
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < clips.size(); ++i)
        senders.emplace_back([&, i] {
            const std::string head = "POST /upload?name=clip-" + std::to_string(i) + ".mp4 HTTP/1.1\r\nHost: " + host +
                                     "\r\nX-Halvern-Token: " + token +
                                     "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(kSize) +
                                     "\r\n\r\n";
            answers[i] = raw_http::paced(phone.port, head, clips[i], kPace, 60, std::string::npos, kSlices);
        });
    for (auto& t : senders) t.join();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i].status, 200) << answers[i].head << "\n" << answers[i].body;
        EXPECT_GT(answers[i].seconds, 8.0);
        EXPECT_TRUE(readFile(home + "/clip-" + std::to_string(i) + ".mp4") == clips[i]);
    }
}

// The page at the sizes people use beside a 568-point phone: the app's icon is the page's, every
// field shows its whole value (or hint), and the phone's column needs no sideways scrolling.
TEST(HalvernSim, ServedPageShowsItsIconEveryFieldWholeAndTheTallPhoneWithoutASidewaysBar) {
    if (access(kChromium.c_str(), X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    const std::string tmp = fnd::Sandbox::tmp();
    ServedPhone phone({kSim, "--home", tmp + "/phone", "--services", "none", "--screen", "568", "--serve", "127.0.0.1:0"},
                      tmp + "/sim.txt");
    ASSERT_FALSE(phone.page.empty()) << readFile(tmp + "/sim.txt");
    const int port = servedPort(tmp + "/sim.txt");
    EXPECT_NE(phone.page.find("<link rel=\"icon\" type=\"image/png\" href=\"/favicon.png\">"), std::string::npos);
    for (const char* path : {"/favicon.png", "/favicon.ico"}) {
        auto icon = phone.http->Get(path);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->status, 200) << path;
        EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
        auto image = ui::Image::imageWithData(ui::Image::Bytes(icon->body.begin(), icon->body.end()));
        ASSERT_NE(image, nullptr) << path;
        EXPECT_EQ(image->pixelWidth(), 140);
    }

    Browser browser(tmp);
    ASSERT_EQ(browser.open("http://127.0.0.1:" + std::to_string(port) + "/"), "");
    DevTools& dt = browser.dt;
    for (auto [width, height] : {std::pair{1024, 640}, std::pair{1280, 720}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_TRUE(dt.call("Emulation.setDeviceMetricsOverride",
                            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}}));
        // A field's hint is measured as its value would be.
        EXPECT_EQ(dt.eval(R"([...document.querySelectorAll('input')].filter(e => {
            const kept = e.value;
            if (!kept) e.value = e.placeholder;
            const cut = e.scrollWidth > e.clientWidth;
            e.value = kept;
            return cut;
          }).map(e => e.id).join(' '))"),
                  "");
        const auto device = dt.eval("(d => [d.scrollWidth, d.clientWidth, document.getElementById('screen')"
                                    ".getBoundingClientRect().right <= d.getBoundingClientRect().right])(document.getElementById('device'))");
        ASSERT_TRUE(device.is_array()) << dt.last.dump();
        EXPECT_LE(device[0].get<int>(), device[1].get<int>());
        EXPECT_EQ(device[2], true);
        keepScreenshot(dt, "page-568-" + std::to_string(width) + "x" + std::to_string(height));
    }
}

// As a person uses it: a file picked on this computer in the camera's row goes into the home folder,
// its field then names it and the camera holds it up; a file too large is refused before it is sent.
TEST(HalvernSim, ServedPagePutsAFilePickedOnThisComputerIntoTheHomeFolder) {
    if (access(kChromium.c_str(), X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    const std::string tmp = fnd::Sandbox::tmp(), home = tmp + "/phone";
    Child sim({kSim, "--home", home, "--services", "none", "--serve", "127.0.0.1:0"}, tmp + "/sim.txt");
    const int port = servedPort(tmp + "/sim.txt");
    ASSERT_GT(port, 0) << readFile(tmp + "/sim.txt");
    Browser browser(tmp);
    ASSERT_EQ(browser.open("http://127.0.0.1:" + std::to_string(port) + "/"), "");
    DevTools& dt = browser.dt;
    auto lastCommand = [&] { return dt.eval("last.textContent").get<std::string>(); };
    ASSERT_TRUE(dt.call("DOM.getDocument", nlohmann::json::object()));
    const int document = dt.last["result"]["root"].value("nodeId", 0);
    ASSERT_TRUE(dt.call("DOM.querySelector", {{"nodeId", document}, {"selector", "input[data-upload=campic]"}}));
    const int picker = dt.last["result"].value("nodeId", 0);
    ASSERT_GT(picker, 0);
    auto pick = [&](const std::string& file) {
        return dt.call("DOM.setFileInputFiles", {{"files", nlohmann::json::array({file})}, {"nodeId", picker}});
    };

    const std::string mine = tmp + "/my picture.png";
    fs::copy_file(kSamples + "/picture.png", mine);
    ASSERT_TRUE(pick(mine));
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 Upload my picture.png\nnow in the home folder as my picture.png"; }, 10))
        << lastCommand();
    EXPECT_EQ(readFile(home + "/my picture.png"), readFile(mine));
    EXPECT_EQ(dt.eval("campic.value"), "my picture.png");
    ASSERT_EQ(dt.eval("document.querySelector(`[data-template='camera {\"campic\"}']`).click(), 1"), 1);
    ASSERT_TRUE(waitFor([&] { return lastCommand() == "\u2713 camera \"my picture.png\""; }, 10)) << lastCommand();

    const std::string huge = tmp + "/huge.png";
    std::ofstream(huge).close();
    fs::resize_file(huge, dt.eval("largestUpload").get<std::uintmax_t>() + 1);  // sparse: nothing is written
    ASSERT_TRUE(pick(huge));
    ASSERT_TRUE(waitFor([&] { return lastCommand().rfind("\u2717 Upload huge.png\nthe file is larger than the ", 0) == 0; }, 10))
        << lastCommand();
    EXPECT_FALSE(fs::exists(home + "/huge.png"));
    EXPECT_EQ(dt.eval("campic.value"), "my picture.png");
    for (auto [width, height] : {std::pair{390, 844}, std::pair{1440, 900}}) {
        ASSERT_TRUE(dt.call("Emulation.setDeviceMetricsOverride",
                            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}}));
        dt.eval("campic.closest('fieldset').scrollIntoView(), 1");
        keepScreenshot(dt, "page-upload-" + std::to_string(width) + "x" + std::to_string(height));
    }
}
