// What bounds a request: a reply longer than its reader takes fails the request instead of filling
// the memory, the whole request has a time bound however busy the peer keeps it, and on the
// virtual clock a peer that never answers is waited for in virtual time, as the app waits.
#include <gtest/gtest.h>

#include <chrono>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/OutsideWait.h"
#include "Foundation/RunLoop.h"
#include "Foundation/RunLoopRegistry.h"
#include "Kit/LoopbackService.h"
#include "Net/URLConnection.h"
#include "support/RawHttp.h"

using namespace net;
using raw_http::BadPeer;

namespace {
double steady() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

// A peer that never stops sending, plainly or as a gzip body that inflates without end: the
// request fails with its own error once the reply passes its cap, having read about that much.
TEST(ReplyLimits, AReplyPastItsCapFailsTheRequest) {
    const struct {
        BadPeer::Kind kind;
        std::size_t cap;
    } cases[] = {
        {BadPeer::Kind::Endless, URLRequest::kDefaultMaxReplyBytes},
        {BadPeer::Kind::Endless, 100000},
        {BadPeer::Kind::GzipBomb, URLRequest::kDefaultMaxReplyBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.cap);
        BadPeer peer(c.kind, std::size_t(64) << 20);
        ASSERT_NE(peer.port(), 0);
        URLRequest request(peer.baseURL() + "/list", CachePolicy::ReloadIgnoringLocalCacheData, 10);
        request.setMaxReplyBytes(c.cap);
        URLResponse response;
        Error error;
        const auto body = URLConnection::sendSynchronousRequest(request, &response, &error);
        EXPECT_FALSE(body);
        EXPECT_EQ(error.code, Error::DataLengthExceedsMaximum) << error.description;
        EXPECT_EQ(response.statusCode, 200);
        // What came over the wire is the cap and what the sockets held, not the 64 MiB on offer.
        if (c.kind == BadPeer::Kind::Endless) { EXPECT_LT(peer.bytesSent(), c.cap + (std::size_t(16) << 20)); }
    }
}

// Right at its cap a reply is whole; a byte more, announced or not, fails it.
TEST(ReplyLimits, TheCapIsExact) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    service.on("GET", "/at", [](const svc::RecordedRequest&) { return svc::Reply::text(std::string(1000, 'a')); });
    service.on("GET", "/past", [](const svc::RecordedRequest&) { return svc::Reply::text(std::string(1001, 'a')); });
    service.on("GET", "/gzipped", [](const svc::RecordedRequest&) { return svc::Reply::gzipped(std::string(1001, 'a')); });
    for (const auto& [path, whole] : {std::pair{"/at", true}, {"/past", false}, {"/gzipped", false}}) {
        SCOPED_TRACE(path);
        URLRequest request(service.baseURL() + path);
        request.setMaxReplyBytes(1000);
        Error error;
        const auto body = URLConnection::sendSynchronousRequest(request, nullptr, &error);
        EXPECT_EQ(body.has_value(), whole);
        if (body) EXPECT_EQ(body->size(), 1000u);
        else EXPECT_EQ(error.code, Error::DataLengthExceedsMaximum);
    }
}

// The asynchronous loader stops at the cap too, its delegate told once.
TEST(ReplyLimits, AnAsynchronousLoadStopsAtItsCap) {
    BadPeer peer(BadPeer::Kind::Endless, std::size_t(64) << 20);
    std::optional<Error> failed;
    std::size_t received = 0;
    URLRequest request(peer.baseURL() + "/feed", CachePolicy::ReloadIgnoringLocalCacheData, 10);
    request.setMaxReplyBytes(1u << 20);
    URLConnection::sendAsynchronousRequest(request, [&](const URLResponse&, const std::optional<fnd::Data>& data, const Error* e) {
        if (data) received = data->size();
        failed = e ? std::optional<Error>(*e) : Error{0, "finished"};
    });
    fnd::RunLoop::main().runUntil([&] { return failed.has_value(); }, 20);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Error::DataLengthExceedsMaximum) << failed->description;
    EXPECT_EQ(received, 0u);
}

// A peer that sends a byte every 50 ms is never idle for the time-out interval; the whole
// request's bound ends it.
TEST(ReplyLimits, TheWholeRequestHasATimeBound) {
    BadPeer peer(BadPeer::Kind::Trickle, 100000);
    URLRequest request(peer.baseURL() + "/", CachePolicy::ReloadIgnoringLocalCacheData, 1);
    request.setMaxDuration(1.5);
    Error error;
    const double start = steady();
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(request, nullptr, &error));
    const double took = steady() - start;
    EXPECT_EQ(error.code, Error::TimedOut);
    EXPECT_EQ(error.description, "The request took longer than it may.");
    EXPECT_GE(took, 1.4);
    EXPECT_LT(took, 10.0);
    EXPECT_GT(peer.bytesSent(), 10u);
}

namespace {
class VirtualWaits : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        fnd::Clock::setWaitsForBackgroundWork(true);
        fnd::detail::setAnswerGrace(0.3);
        // Far below the wait's 30 s: a run that needed the clock's watchdog would end here.
        fnd::detail::setSettleLimit(10);
    }
    void TearDown() override {
        fnd::detail::setSettleLimit(0);
        fnd::detail::setAnswerGrace(0);
        fnd::Clock::setWaitsForBackgroundWork(false);
        fnd::Clock::useReal();
    }
    // Sends the request from a serial queue of its own, as the app's clients do, and notes on the
    // main loop the virtual moment the answer or failure came.
    void send(URLRequest request) {
        const double start = fnd::Clock::monotonic();
        fnd::DispatchQueue::create("test.request")->async([this, request, start] {
            Error e;
            const auto body = URLConnection::sendSynchronousRequest(request, nullptr, &e);
            fnd::DispatchQueue::main()->async([this, e, ok = body.has_value(), start] {
                error = e;
                answered = ok;
                after = fnd::Clock::monotonic() - start;
            });
        });
    }
    std::optional<double> after;
    Error error;
    bool answered = false;
};
}  // namespace

// A peer that takes the request and never answers: the request's 30 s time-out runs on the virtual
// clock; the time moves past the wait (no watchdog ends the process) and the failure comes at 30 s.
TEST_F(VirtualWaits, APeerThatNeverAnswersTimesOutInVirtualTime) {
    BadPeer peer(BadPeer::Kind::Silent);
    send(URLRequest(peer.baseURL() + "/check", CachePolicy::ReloadIgnoringLocalCacheData, 30));
    const double realStart = steady();
    fnd::Clock::advance(20);
    EXPECT_FALSE(after) << "the time-out came early";
    fnd::Clock::advance(20);
    ASSERT_TRUE(after);
    EXPECT_NEAR(*after, 30.0, 1e-6);
    EXPECT_EQ(error.code, Error::TimedOut);
    EXPECT_LT(steady() - realStart, 8.0);  // the grace and a poll of the transfer, not 30 s
}

// A peer that answers within its grace is waited for: the answer comes before time moves on, at the
// moment the request was made, as the app's other background work does.
TEST_F(VirtualWaits, APeerThatAnswersIsWaitedFor) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    svc::Reply slow = svc::Reply::text("verdict");
    slow.delay = std::chrono::milliseconds(150);
    service.on("GET", "/check", [slow](const svc::RecordedRequest&) { return slow; });
    send(URLRequest(service.baseURL() + "/check", CachePolicy::ReloadIgnoringLocalCacheData, 30));
    fnd::Clock::advance(5);
    ASSERT_TRUE(after);
    EXPECT_TRUE(answered);
    EXPECT_EQ(*after, 0.0);
}
