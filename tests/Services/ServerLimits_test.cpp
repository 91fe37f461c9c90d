// The loopback services under abuse: idle, slow and crowding connections, lying lengths, compressed
// bodies that inflate without end, requests for another host. Each gets a prompt, clear answer
// and leaves the service serving, within bounded memory.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Kit/GuardedServer.h"
#include "Kit/LoopbackService.h"
#include "support/RawHttp.h"

namespace {

using Seconds = std::chrono::duration<double>;
using std::chrono::steady_clock;

std::string hostOf(const svc::LoopbackService& s) { return "127.0.0.1:" + std::to_string(s.port()); }

std::string post(const svc::LoopbackService& s, const std::string& headers, const std::string& body = {}) {
    return "POST /upload HTTP/1.1\r\nHost: " + hostOf(s) + "\r\n" + headers + "\r\n" + body;
}

std::string getRequest(const std::string& host, const std::string& headers = {}) {
    return "GET /ping HTTP/1.1\r\nHost: " + host + "\r\n" + headers + "\r\n";
}

// An answer that waited for the client to give up, or for nothing, would come at the exchange's
// own time-out; a prompt one comes within a second or so, and well within this however loaded
// the machine is. What was decided is told by the status and the message.
constexpr double kPromptSeconds = 10;

// ThreadSanitizer keeps shadow memory beside every byte the program touches, which the peak
// counts: 16 MiB inflated reads as about 90 MiB there, 64 MiB would read as over 300.
#if defined(__SANITIZE_THREAD__)
constexpr long kShadowFactor = 4;
#else
constexpr long kShadowFactor = 1;
#endif

// The process's peak resident memory so far.
long peakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

TEST(ServerLimits, IdleConnectionsDoNotStallTheService) {
    svc::LoopbackService s;
    ASSERT_TRUE(s.start());
    const std::vector<int> idle = raw_http::openIdle(s.port(), 200);
    ASSERT_GT(idle.size(), 150u);
    auto a = raw_http::exchange(s.port(), getRequest(hostOf(s)));
    EXPECT_EQ(a.status, 404);
    EXPECT_LT(a.seconds, 1.5);
    for (int fd : idle) ::close(fd);
}

// A thousand clients that each send a request line and then a header line a second, forever: more
// than the service has threads. A real request among them is answered at once.
TEST(ServerLimits, AThousandSlowConnectionsDoNotStallTheService) {
    if (!raw_http::allowOpenFiles(4096)) GTEST_SKIP() << "needs 4096 open files (ulimit -n)";
    svc::LoopbackService s;
    ASSERT_TRUE(s.start());
    raw_http::SlowCrowd crowd(s.port(), 1000);
    ASSERT_GT(crowd.opened(), 900u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto start = steady_clock::now();
    auto a = raw_http::exchange(s.port(), getRequest(hostOf(s)), 3);
    EXPECT_EQ(a.status, 404);
    // A stalled service would answer only once a slow client's 5 s header deadline freed a thread;
    // a prompt one answers in milliseconds, and in well under this on a loaded machine or under
    // ThreadSanitizer.
    EXPECT_LT(Seconds(steady_clock::now() - start).count(), 2.5);
}

TEST(ServerLimits, RequestsBreakingTheLimitsGetAPromptClearAnswer) {
    svc::LoopbackService s;
    ASSERT_TRUE(s.start());
    const std::string bomb = raw_http::gzipOfZeros(std::size_t(64) << 20);
    ASSERT_LT(bomb.size(), 200000u);
    struct Case {
        const char* name;
        std::string request;
        int status;
        const char* says;
    } cases[] = {
        {"negative length", post(s, "Content-Length: -1\r\n"), 400, "not a byte count"},
        {"huge length, no body", post(s, "Content-Length: 99999999999999\r\n"), 413, "larger than"},
        {"length past the limit", post(s, "Content-Length: 5000000\r\n", std::string(1000, 'x')), 413, "larger than"},
        {"two lengths", post(s, "Content-Length: 1\r\nContent-Length: 2\r\n", "ab"), 400, "more than one"},
        {"chunked", post(s, "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n"), 411, "Content-Length"},
        {"gzip bomb", post(s, "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n", bomb),
         413, "inflates to more than"},
        {"damaged gzip", post(s, "Content-Encoding: gzip\r\nContent-Length: 5\r\n", "hello"), 400, "damaged"},
        {"unknown encoding", post(s, "Content-Encoding: zstd\r\nContent-Length: 5\r\n", "hello"), 415, "zstd"},
        // A web page that a browser here shows names its own host, even when its name leads here.
        {"a host name of some site", getRequest("evil.example:" + std::to_string(s.port())), 403, "unknown host"},
        {"another port", getRequest("127.0.0.1:1"), 403, "unknown host"},
        {"no host", "GET /ping HTTP/1.1\r\n\r\n", 403, "unknown host"},
        {"a second host", getRequest(hostOf(s), "Host: evil.example\r\n"), 400, "more than one Host"},
        {"a second origin", getRequest(hostOf(s), "Origin: http://" + hostOf(s) + "\r\nOrigin: http://evil.example\r\n"), 400,
         "more than one Origin"},
    };
    for (const auto& c : cases) {
        const long before = peakKilobytes();
        auto a = raw_http::exchange(s.port(), c.request, 2 * kPromptSeconds);
        EXPECT_EQ(a.status, c.status) << c.name << ": " << a.head;
        EXPECT_NE(a.body.find(c.says), std::string::npos) << c.name << ": " << a.body;
        EXPECT_LT(a.seconds, kPromptSeconds) << c.name;
        // The bomb inflates up to the 16 MiB limit, never to its 64 MiB.
        EXPECT_LT(peakKilobytes() - before, kShadowFactor * (40L << 10)) << c.name;
    }

    // A body without a length is no body: the answer does not wait for the client to close.
    auto noLength = raw_http::exchange(s.port(), post(s, "", "stray bytes"), 2 * kPromptSeconds);
    EXPECT_EQ(noLength.status, 404);
    EXPECT_LT(noLength.seconds, kPromptSeconds);

    // A sound compressed body is recorded inflated, with the header as sent.
    s.clearRequests();
    const std::string hello = raw_http::gzipOfZeros(10);
    auto ok = raw_http::exchange(
        s.port(), post(s, "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(hello.size()) + "\r\n", hello));
    EXPECT_EQ(ok.status, 404);
    ASSERT_EQ(s.requestCount(), 1u);
    EXPECT_EQ(s.lastRequest()->body, std::string(10, '\0'));
    EXPECT_EQ(s.lastRequest()->header("Content-Encoding"), "gzip");
}

// Any local program can send requests: however many and however large, the log keeps the latest
// within its bounds and the count goes on.
TEST(ServerLimits, TheRequestLogStaysBounded) {
    svc::LoopbackService s;
    ASSERT_TRUE(s.start());
    // Forty compressed bodies of a few kB that inflate to 1 MiB each.
    const std::string bomb = raw_http::gzipOfZeros(std::size_t(1) << 20);
    for (int i = 0; i < 40; ++i) {
        auto a = raw_http::exchange(
            s.port(), post(s, "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n", bomb));
        ASSERT_EQ(a.status, 404) << i;
    }
    EXPECT_EQ(s.requestCount(), 40u);
    std::size_t kept = 0;
    for (const auto& r : s.requests()) kept += r.body.size();
    EXPECT_LE(kept, std::size_t(9) << 20);
    EXPECT_EQ(s.lastRequest()->body, std::string(std::size_t(1) << 20, '\0'));

    // Small requests: the latest 256 stay, in order.
    s.clearRequests();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(raw_http::exchange(s.port(), getRequest(hostOf(s)) ).status, 404);
    EXPECT_EQ(s.requestCount(), 300u);
    EXPECT_EQ(s.requests().size(), 256u);
    EXPECT_TRUE(s.waitForRequests(300, std::chrono::milliseconds(0)));
}

namespace {
// A GuardedServer of the test's own, with a short request deadline.
struct Served {
    svc::GuardedServer server;
    std::thread thread;
    int port = 0;

    explicit Served(const svc::ServerLimits& limits) : server(limits) {
        server.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
        server.Post("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Served() {
        server.stop();
        thread.join();
    }
};
}  // namespace

// A client that sends its request a little at a time, each piece well within the read timeout,
// is cut off at the request deadline, in the header as in the body; a prompt request is served.
TEST(ServerLimits, ARequestMustArriveWholeWithinTheDeadline) {
    svc::ServerLimits limits;
    limits.requestDeadline = std::chrono::milliseconds(500);
    Served served(limits);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(served.port) + "\r\n";
    struct Case {
        const char* name;
        std::string first, then;  // `then` is sent again every 100 ms
        const char* says;         // the answer's reason, when there is one to give
    } cases[] = {
        {"header", "GET /ping HTTP/1.1\r\n" + host, "X-Slow: 1\r\n", nullptr},
        {"body", "POST /ping HTTP/1.1\r\n" + host + "Content-Length: 100000\r\n\r\n", "x",
         "the request did not arrive whole within 500 ms"},
    };
    for (const auto& c : cases) {
        int fd = raw_http::connectLoopback(served.port);
        ASSERT_GE(fd, 0);
        const auto start = steady_clock::now();
        ::send(fd, c.first.data(), c.first.size(), MSG_NOSIGNAL);
        while (!raw_http::endedByServer(fd) && Seconds(steady_clock::now() - start).count() < 5) {
            ::send(fd, c.then.data(), c.then.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const double seconds = Seconds(steady_clock::now() - start).count();
        const raw_http::Answer answer = raw_http::readAnswer(fd, 1);
        EXPECT_GE(seconds, 0.4) << c.name;
        EXPECT_LT(seconds, 1.5) << c.name;
        if (c.says) {
            EXPECT_EQ(answer.status, 408) << c.name << ": " << answer.head;
            EXPECT_NE(answer.body.find(c.says), std::string::npos) << c.name << ": " << answer.body;
        }
    }
    EXPECT_EQ(raw_http::exchange(served.port, "GET /ping HTTP/1.1\r\n" + host + "\r\n").body, "pong");

    // Stopping does not wait for the connections that say nothing.
    const std::vector<int> idle = raw_http::openIdle(served.port, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = steady_clock::now();
    served.server.stop();
    served.thread.join();
    served.thread = std::thread([] {});
    EXPECT_LT(Seconds(steady_clock::now() - start).count(), 1.0);
    for (int fd : idle) ::close(fd);
}

// Under a progress bound a body may take longer than the request deadline while every window
// brings its least amount (or the rest of the body); one that trickles or stops is cut off within
// a window or the silence allowed, and the answer says why.
TEST(ServerLimits, ABodyBoundByItsProgressLandsWhileItMovesAndIsCutOffWhenItStalls) {
    svc::ServerLimits limits;
    limits.requestDeadline = std::chrono::milliseconds(500);
    limits.readTimeout = std::chrono::milliseconds(200);
    limits.maxBodyBytes = std::size_t(4) << 20;
    limits.leastBodyBytesPerWindow = std::size_t(64) << 10;
    limits.bodyWindow = std::chrono::milliseconds(300);
    Served served(limits);
    const auto head = [&](std::size_t length) {
        return "POST /ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.port) +
               "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    const std::string body(std::size_t(3) << 19, 'b');  // 1.5 MiB
    struct Case {
        const char* name;
        raw_http::Answer answer;
        int status;
        const char* says;
        double within;  // seconds from the first byte
    } cases[] = {
        {"steady, three times the deadline", raw_http::paced(served.port, head(body.size()), body, 1 << 20, 5), 200, "pong", 3},
        {"less than a window's least, at once", raw_http::exchange(served.port, head(1000) + std::string(1000, 'b')), 200, "pong",
         0.5},
        {"a byte every 50 ms", raw_http::trickle(served.port, head(10000), std::string(10000, 't'), std::chrono::milliseconds(50), 5),
         408, "came too slowly", 1},
        {"a steady start that stops", raw_http::paced(served.port, head(body.size()), body, 1 << 20, 5, 256 << 10), 408,
         "nothing arrived for 200 ms", 1},
        {"a sender that closes before its whole body",
         raw_http::exchange(served.port, head(1000) + std::string(100, 'b'), 5, true), 400, "the body ended after 100 of 1000 bytes", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer.status, c.status) << c.name << ": " << c.answer.head;
        EXPECT_NE(c.answer.body.find(c.says), std::string::npos) << c.name << ": " << c.answer.body;
        EXPECT_LT(c.answer.seconds, c.within) << c.name;
    }
    EXPECT_GT(cases[0].answer.seconds, 1.0);
}

// A body that keeps above its least pace lands however its sender slices it and however many come
// at once: here eight at once, each at 1.2 times the pace in slices 0.6 of a window apart, so that
// a window may see a single slice, less than its least amount. One at half the pace, sliced the
// same, is cut off within a few windows all the same.
TEST(ServerLimits, BodiesThatKeepAboveTheirPaceLandHoweverTheyAreSliced) {
    svc::ServerLimits limits;
    limits.requestDeadline = std::chrono::milliseconds(500);
    limits.readTimeout = std::chrono::milliseconds(2000);
    limits.maxBodyBytes = std::size_t(4) << 20;
    limits.leastBodyBytesPerWindow = std::size_t(64) << 10;
    limits.bodyWindow = std::chrono::milliseconds(500);
    constexpr std::size_t kPace = std::size_t(128) << 10;  // bytes a second
    constexpr auto kSlices = std::chrono::milliseconds(300);
    Served served(limits);
    const std::string body(std::size_t(460) << 10, 'b');  // ten slices
    const std::string head = "POST /ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.port) +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";

    std::vector<raw_http::Answer> answers(8);
    std::vector<std::thread> senders;
    for (auto& a : answers)
        senders.emplace_back([&] { a = raw_http::paced(served.port, head, body, kPace * 6 / 5, 20, std::string::npos, kSlices); });
    for (auto& t : senders) t.join();
    for (const auto& a : answers) {
        EXPECT_EQ(a.status, 200) << a.head << "\n" << a.body;
        EXPECT_EQ(a.body, "pong");
        EXPECT_GT(a.seconds, 2.5);
    }

    const raw_http::Answer slow = raw_http::paced(served.port, head, body, kPace / 2, 20, std::string::npos, kSlices);
    EXPECT_EQ(slow.status, 408) << slow.head;
    EXPECT_NE(slow.body.find("came too slowly"), std::string::npos) << slow.body;
    EXPECT_LT(slow.seconds, kPromptSeconds);
}
