#include "Net/URLConnection.h"

#include "Foundation/RunLoop.h"
#include "Foundation/Thread.h"
#include "Net/CurlTransfer.h"

namespace net {

namespace {
std::mutex observerLock;
URLConnection::SendObserver& sendObserver() {
    static URLConnection::SendObserver observer;
    return observer;
}
void tellObserver(const URLRequest& request) {
    std::lock_guard lock(observerLock);
    if (sendObserver()) sendObserver()(request);
}
}  // namespace

void URLConnection::setSendObserver(SendObserver observer) {
    std::lock_guard lock(observerLock);
    sendObserver() = std::move(observer);
}

std::optional<fnd::Data> URLConnection::sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                               Error* error) {
    tellObserver(request);
    fnd::Data body;
    URLResponse got;
    TransferEvents events;
    events.response = [&](const URLResponse& r) { got = r; };
    events.data = [&](const std::uint8_t* p, std::size_t n) { body.insert(body.end(), p, p + n); };
    Error failure;
    bool ok = performTransfer(request, events, failure);
    if (response) *response = got;
    if (!ok) {
        if (error) *error = failure;
        return std::nullopt;
    }
    return body;
}

URLConnection::URLConnection(URLRequest request, std::shared_ptr<URLConnectionDelegate> delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)) {}

std::shared_ptr<URLConnection> URLConnection::connectionWithRequest(URLRequest request,
                                                                    std::shared_ptr<URLConnectionDelegate> delegate,
                                                                    bool startImmediately) {
    auto c = std::make_shared<URLConnection>(std::move(request), std::move(delegate));
    if (startImmediately) c->start();
    return c;
}

void URLConnection::start() {
    {
        std::lock_guard lock(mutex_);
        if (started_ || cancelled_) return;
        started_ = true;
    }
    tellObserver(request_);
    auto self = shared_from_this();
    fnd::Thread::detachNewThread([self] { self->run(); });
}

void URLConnection::cancel() {
    cancelled_ = true;
    std::shared_ptr<URLConnectionDelegate> released;
    std::lock_guard lock(mutex_);
    released = std::move(delegate_);
}

void URLConnection::deliver(std::function<void(URLConnectionDelegate&)> call, bool last) {
    auto self = shared_from_this();
    fnd::RunLoop::main().post([self, call = std::move(call), last] {
        if (self->cancelled_) return;
        std::shared_ptr<URLConnectionDelegate> delegate;
        {
            std::lock_guard lock(self->mutex_);
            delegate = last ? std::move(self->delegate_) : self->delegate_;
        }
        if (delegate) call(*delegate);
    });
}

void URLConnection::run() {
    TransferEvents events;
    events.cancelled = [this] { return cancelled_.load(); };
    events.response = [this](const URLResponse& r) {
        deliver([self = shared_from_this(), r](URLConnectionDelegate& d) { d.didReceiveResponse(*self, r); });
    };
    events.data = [this](const std::uint8_t* p, std::size_t n) {
        fnd::Data chunk(p, p + n);
        deliver([self = shared_from_this(), chunk = std::move(chunk)](URLConnectionDelegate& d) {
            d.didReceiveData(*self, chunk);
        });
    };
    auto lastSent = std::make_shared<std::int64_t>(0);
    events.upload = [this, lastSent](std::int64_t sent, std::int64_t total) {
        std::int64_t written = sent - *lastSent;
        *lastSent = sent;
        deliver([self = shared_from_this(), written, sent, total](URLConnectionDelegate& d) {
            d.didSendBodyData(*self, written, sent, total);
        });
    };
    Error error;
    if (performTransfer(request_, events, error)) {
        deliver([self = shared_from_this()](URLConnectionDelegate& d) { d.didFinishLoading(*self); }, true);
    } else {
        deliver([self = shared_from_this(), error](URLConnectionDelegate& d) { d.didFailWithError(*self, error); },
                true);
    }
}

namespace {
// Collects an asynchronous answer for sendAsynchronousRequest.
class CompletionDelegate : public URLConnectionDelegate {
public:
    explicit CompletionDelegate(URLConnection::Completion completion) : completion_(std::move(completion)) {}
    void didReceiveResponse(URLConnection&, const URLResponse& r) override { response_ = r; }
    void didReceiveData(URLConnection&, const fnd::Data& d) override { data_.insert(data_.end(), d.begin(), d.end()); }
    void didFinishLoading(URLConnection&) override {
        if (completion_) completion_(response_, data_, nullptr);
    }
    void didFailWithError(URLConnection&, const Error& e) override {
        if (completion_) completion_(response_, std::nullopt, &e);
    }

private:
    URLConnection::Completion completion_;
    URLResponse response_;
    fnd::Data data_;
};
}  // namespace

void URLConnection::sendAsynchronousRequest(URLRequest request, Completion completion) {
    connectionWithRequest(std::move(request), std::make_shared<CompletionDelegate>(std::move(completion)));
}

}  // namespace net
