#include <gtest/gtest.h>

#include <chrono>

#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "Kit/LoopbackService.h"
#include "Net/URLConnection.h"

using namespace net;
using namespace std::chrono_literals;

namespace {
class Recorder : public URLConnectionDelegate {
public:
    std::vector<std::string> events;
    fnd::Data data;
    URLResponse response;
    Error error;
    std::int64_t uploaded = 0, expectedUpload = 0;
    bool done = false;
    bool allOnMain = true;

    void note(const std::string& e) {
        allOnMain = allOnMain && fnd::RunLoop::isMainThread();
        if (events.empty() || events.back() != e) events.push_back(e);
    }
    void didReceiveResponse(URLConnection&, const URLResponse& r) override {
        note("response");
        response = r;
    }
    void didReceiveData(URLConnection&, const fnd::Data& d) override {
        note("data");
        data.insert(data.end(), d.begin(), d.end());
    }
    void didSendBodyData(URLConnection&, std::int64_t, std::int64_t total, std::int64_t expected) override {
        note("upload");
        uploaded = total;
        expectedUpload = expected;
    }
    void didFinishLoading(URLConnection&) override {
        note("finish");
        done = true;
    }
    void didFailWithError(URLConnection&, const Error& e) override {
        note("fail");
        error = e;
        done = true;
    }
};

bool runMainUntil(const std::function<bool()>& done, double seconds = 10) {
    return fnd::RunLoop::main().runUntil(done, seconds);
}
}  // namespace

TEST(URLConnectionAsync, CallbacksArriveOnTheMainRunLoopInOrder) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    service.on("POST", "/up", [](const svc::RecordedRequest& r) { return svc::Reply::text("got " + std::to_string(r.body.size())); });
    URLRequest request(service.baseURL() + "/up");
    request.setHTTPMethod("POST");
    request.setHTTPBody(fnd::Data(100000, 7));
    auto recorder = std::make_shared<Recorder>();
    auto connection = URLConnection::connectionWithRequest(request, recorder);
    // Nothing is delivered until the main run loop runs.
    ASSERT_TRUE(runMainUntil([&] { return recorder->done; }));
    EXPECT_TRUE(recorder->allOnMain);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"upload", "response", "data", "finish"}));
    EXPECT_EQ(recorder->uploaded, 100000);
    EXPECT_EQ(recorder->expectedUpload, 100000);
    EXPECT_EQ(recorder->response.statusCode, 200);
    EXPECT_EQ(std::string(recorder->data.begin(), recorder->data.end()), "got 100000");
}

TEST(URLConnectionAsync, CancelStopsEveryCallback) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    svc::Reply slow = svc::Reply::text("late");
    slow.delay = 5s;
    service.enqueueReply(slow);
    auto recorder = std::make_shared<Recorder>();
    auto connection = URLConnection::connectionWithRequest(URLRequest(service.baseURL() + "/slow"), recorder);
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_GT(recorder.use_count(), 1);  // the running connection holds its delegate
    connection->cancel();
    EXPECT_EQ(recorder.use_count(), 1);  // and lets it go at cancel
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(fnd::DispatchQueue::drain(10));  // the transfer thread ends without waiting for the reply
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(recorder->events.empty());
}

TEST(URLConnectionAsync, ClosedPortFailsWithinTheTimeout) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    int port = service.port();
    service.stop();
    auto recorder = std::make_shared<Recorder>();
    auto start = std::chrono::steady_clock::now();
    URLConnection::connectionWithRequest(
        URLRequest("http://127.0.0.1:" + std::to_string(port) + "/", CachePolicy::UseProtocolCachePolicy, 3), recorder);
    ASSERT_TRUE(runMainUntil([&] { return recorder->done; }, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"fail"});
    EXPECT_EQ(recorder->error.code, Error::CannotConnectToHost);
}

TEST(URLConnectionAsync, CompletionGetsTheWholeAnswer) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    service.enqueueReply(svc::Reply::text("whole", 202));
    bool called = false;
    URLConnection::sendAsynchronousRequest(URLRequest(service.baseURL() + "/"),
                                           [&](const URLResponse& r, const std::optional<fnd::Data>& d, const Error* e) {
                                               called = true;
                                               EXPECT_TRUE(fnd::RunLoop::isMainThread());
                                               EXPECT_EQ(r.statusCode, 202);
                                               ASSERT_TRUE(d);
                                               EXPECT_EQ(std::string(d->begin(), d->end()), "whole");
                                               EXPECT_EQ(e, nullptr);
                                           });
    ASSERT_TRUE(runMainUntil([&] { return called; }));
}

// Requests sent side by side reach a server in no fixed order; the send observer hears them in
// the order they were sent, each before any of its bytes went out, sent synchronously or not.
TEST(URLConnectionAsync, TheSendObserverHearsRequestsInSendingOrderBeforeTheyGoOut) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    service.on("GET", "/*", [](const svc::RecordedRequest&) { return svc::Reply::text("ok"); });
    std::vector<std::string> heard;
    int arrivedFirst = 0;  // requests the service had when the observer heard of them
    URLConnection::setSendObserver([&](const URLRequest& r) {
        heard.push_back(r.url().substr(r.url().rfind('/')));
        for (const auto& got : service.requests()) arrivedFirst += got.path == heard.back();
    });
    std::vector<std::shared_ptr<Recorder>> recorders;
    for (const char* path : {"/a", "/b", "/c", "/d"}) {
        recorders.push_back(std::make_shared<Recorder>());
        URLConnection::connectionWithRequest(URLRequest(service.baseURL() + path), recorders.back());
    }
    ASSERT_TRUE(runMainUntil([&] {
        for (auto& r : recorders)
            if (!r->done) return false;
        return true;
    }));
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(service.baseURL() + "/e")));
    URLConnection::setSendObserver({});
    URLConnection::sendSynchronousRequest(URLRequest(service.baseURL() + "/f"));
    EXPECT_EQ(heard, (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e"}));
    EXPECT_EQ(arrivedFirst, 0);
}
