/*
 * Measures download speed by running one URLSpeedCalc per URL and sampling on a repeating timer.
 * calcSpeedOfURLs() clears the previous run and sets up the downloads, interface counters and
 * timer; onTimer() waits for the first byte, then adds one sample per tick and passes the list to
 * the delegate until there are enough. The lock is recursive because methods holding it call one
 * another and the delegate.
 */
#include "NetworkTraffic/URLSpeedCalcWrap.h"

#include "Foundation/Clock.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Timer.h"
#include "Net/Reachability.h"
#include "NetworkTraffic/InterfaceStats.h"
#include "NetworkTraffic/URLSpeedCalc.h"

net::Reachability& URLSpeedCalcWrap::sharedReachability() {
    // Made once, under the lock of a function-local static, and kept for the process.
    static const std::shared_ptr<net::Reachability> monitor = [] {
        auto r = net::Reachability::reachabilityForInternetConnection();
        r->startNotifier();
        return r;
    }();
    return *monitor;
}

int URLSpeedCalcWrap::availableNetwork() {
    switch (sharedReachability().currentReachabilityStatus()) {
    case net::Reachability::ReachableViaWiFi: return 2;
    case net::Reachability::ReachableViaWWAN: return 1;
    default: return 0;
    }
}

URLSpeedCalcWrap::URLSpeedCalcWrap() {
    observer_ = fnd::NotificationCenter::defaultCenter().addObserver(
        net::Reachability::kReachabilityChangedNotification, &sharedReachability(),
        [this](const fnd::Notification&) { onReachabitityChanged(); });
}

// The observer and the timer both hold a bare this, so both must be gone before the members are
// destroyed; cancel() invalidates the timer.
URLSpeedCalcWrap::~URLSpeedCalcWrap() {
    fnd::NotificationCenter::defaultCenter().removeObserver(observer_);
    cancel();
}

bool URLSpeedCalcWrap::isNetworkConnected() const {
    return sharedReachability().currentReachabilityStatus() != net::Reachability::NotReachable;
}

void URLSpeedCalcWrap::calcSpeedOfURLs(const std::vector<std::string>& urls) {
    // With no network the method returns before cancel(), so a run already in progress goes on
    // untouched.
    if (!isNetworkConnected()) {
        if (delegate_) delegate_->speedCalcConnectionError();
        return;
    }
    cancel();
    std::lock_guard g(lock_);
    arrayOfSpeedHistory_.clear();
    arrayOfURLSpeedCalc_.clear();
    for (const auto& url : urls) {
        auto calc = std::make_shared<URLSpeedCalc>();
        calc->calcSpeedOfURL(url);
        arrayOfURLSpeedCalc_.push_back(calc);
    }
    interfaceStats_ = std::make_shared<InterfaceStats>();
    interfaceStats_->firstSnapshot();
    startTime_ = fnd::Clock::now().secondsSinceReference;
    // The wait for the first byte is counted in ticks: 10 seconds at 0.5 s each give 20. The
    // interval must be above zero and stay the same during a run, since currentSpeed() divides by
    // it.
    ttl_ = int(10.0 / tickTimeInterval_);
    timer_ = fnd::Timer::scheduledTimer(tickTimeInterval_, true, [this](fnd::Timer&) { onTimer(); });
}

void URLSpeedCalcWrap::onTimer() {
    std::lock_guard g(lock_);
    auto failed = [this](const std::optional<net::Error>& e) {
        if (delegate_) delegate_->speedCalcDidFailWithError(e);
    };
    if (arrayOfURLSpeedCalc_.size() == 1 && arrayOfURLSpeedCalc_[0]->bytesTotal() == 0) {
        if (auto e = arrayOfURLSpeedCalc_[0]->lastError()) failed(e);
        if (--ttl_ < 1) failed(std::nullopt);
        return;
    }
    // One byte from any download is enough to start sampling, hence the early break. An empty list
    // also comes here: allFailed stays true and a failure is reported on the first tick.
    if (arrayOfURLSpeedCalc_.size() != 1) {
        std::int64_t sum = 0;
        bool allFailed = true;
        for (auto& calc : arrayOfURLSpeedCalc_) {
            sum += calc->bytesTotal();
            if (!calc->lastError()) allFailed = false;
            if (sum > 0) break;
        }
        if (sum == 0) {
            if (allFailed) failed(std::nullopt);
            if (--ttl_ < 1) failed(std::nullopt);
            return;
        }
    }
    if (interfaceStats_) interfaceStats_->snapshot();
    arrayOfSpeedHistory_.push_back(currentSpeed());
    // A copy, because a delegate that calls cancel() from networkSpeed() clears the history.
    const std::vector<double> samples = arrayOfSpeedHistory_;
    if (samples.size() >= tickCount()) {
        if (delegate_) delegate_->networkSpeed(samples, true);
        cancel();
    } else if (delegate_) {
        delegate_->networkSpeed(samples, false);
    }
}

// Each call moves the baseline of every download, so an extra call between ticks takes bytes away
// from the next sample. 512000 new bytes in a 0.5 s tick make 512000 / 1024 / 0.5 = 1000 KB/s. A
// single download gives the lower of this and the interface speed; two or more give the interface
// speed alone.
double URLSpeedCalcWrap::currentSpeed() {
    std::lock_guard g(lock_);
    std::int64_t sum = 0;
    for (auto& calc : arrayOfURLSpeedCalc_) {
        sum += calc->bytesSincePreviousSnapshot();
        calc->snapshot();
    }
    const double download = double(sum) / 1024 / tickTimeInterval_;
    const double interface = interfaceStats_ ? interfaceStats_->lastSnapshotSpeed() : 0;
    return arrayOfURLSpeedCalc_.size() < 2 ? std::min(download, interface) : interface;
}

// Only reports the loss; the downloads and the timer are left as they are until cancel().
void URLSpeedCalcWrap::onReachabitityChanged() {
    std::lock_guard g(lock_);
    if (!arrayOfURLSpeedCalc_.empty() && !isNetworkConnected() && delegate_) delegate_->speedCalcConnectionError();
}

void URLSpeedCalcWrap::cancel() {
    std::lock_guard g(lock_);
    for (auto& calc : arrayOfURLSpeedCalc_) calc->cancel();
    if (timer_) timer_->invalidate();
    startTime_.reset();
    timer_.reset();
    arrayOfURLSpeedCalc_.clear();
    arrayOfSpeedHistory_.clear();
    interfaceStats_.reset();
}
