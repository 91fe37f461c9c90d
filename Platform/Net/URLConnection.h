#pragma once
// Loading a URL over libcurl: synchronously on the calling thread, or asynchronously on a thread
// of its own with every callback delivered on the main run loop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Net/URLRequest.h"
#include "Net/URLResponse.h"

namespace net {

class URLConnection;

// Callbacks of an asynchronous connection, all on the main run loop, in this order: the response,
// data in pieces, then either finish or failure. Upload progress comes while the body goes out.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void didReceiveResponse(URLConnection&, const URLResponse&) {}
    virtual void didReceiveData(URLConnection&, const fnd::Data&) {}
    virtual void didSendBodyData(URLConnection&, std::int64_t /*bytesWritten*/, std::int64_t /*totalBytesWritten*/,
                                 std::int64_t /*totalBytesExpectedToWrite*/) {}
    virtual void didFinishLoading(URLConnection&) {}
    virtual void didFailWithError(URLConnection&, const Error&) {}
};

class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // Sends the request and waits for the whole answer. Any HTTP status is an answer (check the
    // response's statusCode); a transport failure gives null with the error filled in.
    static std::optional<fnd::Data> sendSynchronousRequest(const URLRequest& request, URLResponse* response = nullptr,
                                                           Error* error = nullptr);

    // As on the phone, a running connection keeps itself and its delegate alive until it has
    // finished, failed or been cancelled.
    static std::shared_ptr<URLConnection> connectionWithRequest(URLRequest request,
                                                                std::shared_ptr<URLConnectionDelegate> delegate,
                                                                bool startImmediately = true);
    // The whole answer in one callback on the main run loop: data (null on failure) and the error.
    using Completion = std::function<void(const URLResponse&, const std::optional<fnd::Data>&, const Error*)>;
    static void sendAsynchronousRequest(URLRequest request, Completion completion);

    void start();
    // Hears of every request of this class as it is sent: on the sending thread, in the order the
    // requests are sent, before any of its bytes go out. Requests sent side by side reach a server
    // in no fixed order; this order is the sender's own (the simulator's services fail "the next
    // request" by it). One observer at a time; an empty one removes it.
    using SendObserver = std::function<void(const URLRequest&)>;
    static void setSendObserver(SendObserver observer);
    // Stops the transfer; no callback follows once cancel has returned (call it on the main thread).
    void cancel();
    const URLRequest& originalRequest() const { return request_; }

    URLConnection(URLRequest request, std::shared_ptr<URLConnectionDelegate> delegate);

private:
    void run();
    // Runs `call` with the delegate on the main run loop unless cancelled by then.
    void deliver(std::function<void(URLConnectionDelegate&)> call, bool last = false);

    URLRequest request_;
    std::mutex mutex_;
    std::shared_ptr<URLConnectionDelegate> delegate_;
    std::atomic<bool> cancelled_{false};
    bool started_ = false;
};

}  // namespace net
