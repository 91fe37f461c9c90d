/*
 * Downloads one URL over and over and keeps a running count of the bytes that arrive. Each
 * connection reports through a forwarder; a finished load queues restartCacling() on the main run
 * loop, which banks its bytes and opens the next connection. Totals are the banked bytes plus
 * those of the current load, all guarded by one lock. The object must be owned by a shared_ptr
 * before loading starts, since the forwarder and the queued restart reach it through
 * weak_from_this().
 */
#include "NetworkTraffic/URLSpeedCalc.h"

#include "Foundation/RunLoop.h"
#include "Net/URLConnection.h"

namespace {
// The connection keeps its delegate alive while it runs; this one holds the download weakly so
// that a dropped download is not kept by its own connection.
class Forwarder : public net::URLConnectionDelegate {
public:
    explicit Forwarder(std::weak_ptr<URLSpeedCalc> calc) : calc_(std::move(calc)) {}
    void didReceiveResponse(net::URLConnection&, const net::URLResponse& r) override {
        if (auto c = calc_.lock()) c->didReceiveResponse(r);
    }
    void didReceiveData(net::URLConnection&, const fnd::Data& d) override {
        if (auto c = calc_.lock()) c->didReceiveData(d.size());
    }
    void didFinishLoading(net::URLConnection&) override {
        if (auto c = calc_.lock()) c->connectionDidFinishLoading();
    }
    void didFailWithError(net::URLConnection&, const net::Error& e) override {
        if (auto c = calc_.lock()) c->didFailWithError(e);
    }

private:
    std::weak_ptr<URLSpeedCalc> calc_;
};
}  // namespace

URLSpeedCalc::~URLSpeedCalc() { cancel(); }

void URLSpeedCalc::calcSpeedOfURL(const std::string& url) {
    std::lock_guard g(lock_);
    if (!url.empty()) url_ = url;
    startLocked();
}

// Called with lock_ held. Zeroing bytesThisConnection_ drops what the current load has counted, so
// a caller that wants those bytes kept must add them to bytesTotal_ first, as restartCacling()
// does.
void URLSpeedCalc::startLocked() {
    if (url_.empty()) return;
    bytesThisConnection_ = 0;
    net::URLRequest request(url_, net::CachePolicy::ReloadIgnoringLocalCacheData);
    urlConnection_ = net::URLConnection::connectionWithRequest(std::move(request),
                                                               std::make_shared<Forwarder>(weak_from_this()));
}

// Clearing url_ ends the loop: a restart that still gets through finds it empty and opens nothing.
// The byte counters are left alone, so totals stay readable after a cancel.
void URLSpeedCalc::cancel() {
    std::lock_guard g(lock_);
    if (urlConnection_) urlConnection_->cancel();
    urlConnection_.reset();
    url_.clear();
    lastError_.reset();
    fnd::RunLoop::main().cancelPerforms(this);
}

std::int64_t URLSpeedCalc::bytesTotal() const {
    std::lock_guard g(lock_);
    return bytesTotal_ + bytesThisConnection_;
}

void URLSpeedCalc::snapshot() {
    std::lock_guard g(lock_);
    bytesSnapshot_ = bytesTotal_ + bytesThisConnection_;
}

// Example: 3000 banked and 500 in the current load give a snapshot of 3500. If that load ends at
// 800 and the next brings 200, the result is 4000 - 3500 = 500, so a restart in between loses
// nothing.
std::int64_t URLSpeedCalc::bytesSincePreviousSnapshot() const {
    std::lock_guard g(lock_);
    return bytesTotal_ + bytesThisConnection_ - bytesSnapshot_;
}

std::optional<net::Error> URLSpeedCalc::lastError() const {
    std::lock_guard g(lock_);
    return lastError_;
}

void URLSpeedCalc::didReceiveResponse(const net::URLResponse& response) {
    std::lock_guard g(lock_);
    if (response.statusCode == 0) bytesThisConnection_ = 0;
}

void URLSpeedCalc::didReceiveData(std::size_t length) {
    std::lock_guard g(lock_);
    if (!supportDownloadDelegate_) bytesThisConnection_ += std::int64_t(length);
}

void URLSpeedCalc::connectionDidFinishLoading() {
    std::lock_guard g(lock_);
    // Restarted from the run loop, not from inside the finishing connection's own callback.
    fnd::RunLoop::main().performAfter(this, "restartCacling:", 0, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->restartCacling();
    });
}

void URLSpeedCalc::restartCacling() {
    std::lock_guard g(lock_);
    if (url_.empty()) return;  // cancelled meanwhile
    bytesTotal_ += bytesThisConnection_;
    bytesThisConnection_ = 0;
    startLocked();
}

void URLSpeedCalc::didFailWithError(const net::Error& error) {
    std::lock_guard g(lock_);
    lastError_ = error;
}
