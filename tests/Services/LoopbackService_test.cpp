#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Kit/LoopbackService.h"
#include "Net/URLConnection.h"

using namespace std::chrono_literals;

namespace {
std::string get(const std::string& url, int* status = nullptr) {
    net::URLResponse response;
    auto body = net::URLConnection::sendSynchronousRequest(net::URLRequest(url), &response);
    if (status) *status = response.statusCode;
    return body ? std::string(body->begin(), body->end()) : "<failed>";
}
}  // namespace

TEST(LoopbackService, ProgrammedRepliesComeFirstThenRulesThenDefault) {
    svc::LoopbackService s;
    ASSERT_TRUE(s.start());
    EXPECT_NE(s.port(), 0);
    EXPECT_EQ(s.baseURL().rfind("http://127.0.0.1:", 0), 0u);
    s.on("GET", "/r", [](const svc::RecordedRequest& r) { return svc::Reply::text("rule " + r.queryValue("k")); });
    s.on("", "/r", [](const svc::RecordedRequest&) { return svc::Reply::text("later rule"); });
    s.enqueueReply(svc::Reply::text("one"));
    s.enqueueReply(svc::Reply::text("two", 500));
    int status = 0;
    EXPECT_EQ(get(s.baseURL() + "/r"), "one");
    EXPECT_EQ(get(s.baseURL() + "/r", &status), "two");
    EXPECT_EQ(status, 500);
    EXPECT_EQ(get(s.baseURL() + "/r?k=a+b%2B"), "later rule");
    EXPECT_EQ(get(s.baseURL() + "/other", &status), "not found");
    EXPECT_EQ(status, 404);
    s.setDefaultReply(svc::Reply::text("fallback"));
    EXPECT_EQ(get(s.baseURL() + "/other"), "fallback");
    ASSERT_EQ(s.requestCount(), 5u);
    EXPECT_EQ(s.requests()[2].rawQuery, "k=a+b%2B");
    EXPECT_EQ(s.requests()[2].queryValue("k"), "a+b%2B");
    s.clearRequests();
    EXPECT_EQ(s.requestCount(), 0u);
}

TEST(LoopbackService, StopCutsAPendingDelayShort) {
    svc::LoopbackService s;
    ASSERT_TRUE(s.start());
    svc::Reply slow = svc::Reply::text("late");
    slow.delay = 30s;
    s.enqueueReply(slow);
    std::thread client([&] { get(s.baseURL() + "/slow"); });
    ASSERT_TRUE(s.waitForRequests(1));
    auto start = std::chrono::steady_clock::now();
    s.stop();
    client.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(s.isRunning());
    EXPECT_TRUE(s.start());  // and it can serve again
}
