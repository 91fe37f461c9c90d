// The loopback services under abuse: idle connections, lying lengths, compressed bodies that
// inflate without end. Each gets a prompt, clear answer and leaves the service serving.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <vector>

#include "Kit/LoopbackService.h"
#include "support/RawHttp.h"

namespace {

std::string post(const std::string& headers, const std::string& body = {}) {
    return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}

// An answer that waited for the client to give up, or for nothing, would come at the exchange's
// own time-out; a prompt one comes within a second or so, and well within this however loaded
// the machine is. What was decided is told by the status and the message.
constexpr double kPromptSeconds = 10;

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
    auto a = raw_http::exchange(s.port(), "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(a.status, 404);
    EXPECT_LT(a.seconds, 1.5);
    for (int fd : idle) ::close(fd);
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
        {"negative length", post("Content-Length: -1\r\n"), 400, "not a byte count"},
        {"huge length, no body", post("Content-Length: 99999999999999\r\n"), 413, "larger than"},
        {"length past the limit", post("Content-Length: 5000000\r\n", std::string(1000, 'x')), 413, "larger than"},
        {"two lengths", post("Content-Length: 1\r\nContent-Length: 2\r\n", "ab"), 400, "more than one"},
        {"chunked", post("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n"), 411, "Content-Length"},
        {"gzip bomb", post("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n", bomb),
         413, "inflates to more than"},
        {"damaged gzip", post("Content-Encoding: gzip\r\nContent-Length: 5\r\n", "hello"), 400, "damaged"},
        {"unknown encoding", post("Content-Encoding: zstd\r\nContent-Length: 5\r\n", "hello"), 415, "zstd"},
    };
    for (const auto& c : cases) {
        const long before = peakKilobytes();
        auto a = raw_http::exchange(s.port(), c.request, 2 * kPromptSeconds);
        EXPECT_EQ(a.status, c.status) << c.name << ": " << a.head;
        EXPECT_NE(a.body.find(c.says), std::string::npos) << c.name << ": " << a.body;
        EXPECT_LT(a.seconds, kPromptSeconds) << c.name;
        // The bomb inflates up to the 16 MiB limit, never to its 64 MiB.
        EXPECT_LT(peakKilobytes() - before, 40L << 10) << c.name;
    }

    // A body without a length is no body: the answer does not wait for the client to close.
    auto noLength = raw_http::exchange(s.port(), post("", "stray bytes"), 2 * kPromptSeconds);
    EXPECT_EQ(noLength.status, 404);
    EXPECT_LT(noLength.seconds, kPromptSeconds);

    // A sound compressed body is recorded inflated, with the header as sent.
    s.clearRequests();
    const std::string hello = raw_http::gzipOfZeros(10);
    auto ok = raw_http::exchange(
        s.port(), post("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(hello.size()) + "\r\n", hello));
    EXPECT_EQ(ok.status, 404);
    ASSERT_EQ(s.requestCount(), 1u);
    EXPECT_EQ(s.lastRequest()->body, std::string(10, '\0'));
    EXPECT_EQ(s.lastRequest()->header("Content-Encoding"), "gzip");
}
