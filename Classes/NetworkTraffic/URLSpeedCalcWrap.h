#pragma once
// The network check and the download speed meter. sharedReachability() is the process's one
// monitor of the internet connection; a URLSpeedCalcWrap downloads URLs over and over, samples the
// speed every tick and reports to its delegate, finishing after tickCount samples.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Net/URLResponse.h"

namespace fnd {
class Timer;
}
namespace net {
class Reachability;
}
class InterfaceStats;
class URLSpeedCalc;

class SpeedCalcDelegate {
public:
    virtual ~SpeedCalcDelegate() = default;
    // No network at the start, or it went away during a measurement.
    virtual void speedCalcConnectionError() = 0;
    // The download failed (its error), or no data came (none).
    virtual void speedCalcDidFailWithError(const std::optional<net::Error>& error) = 0;
    // The samples so far in KB/s; finished on the last.
    virtual void networkSpeed(const std::vector<double>& samples, bool finished) = 0;
};

class URLSpeedCalcWrap {
public:
    static net::Reachability& sharedReachability();
    // 2 Wi-Fi, 1 mobile data, 0 none (the reverse of the monitor's own order).
    static int availableNetwork();

    URLSpeedCalcWrap();
    ~URLSpeedCalcWrap();
    URLSpeedCalcWrap(const URLSpeedCalcWrap&) = delete;
    URLSpeedCalcWrap& operator=(const URLSpeedCalcWrap&) = delete;

    bool isNetworkConnected() const;
    void calcSpeedOfURLs(const std::vector<std::string>& urls);
    void cancel();
    double currentSpeed();
    void onTimer();
    void onReachabitityChanged();

    unsigned tickCount() const { return tickCount_ == 0 ? 20 : tickCount_; }
    void setTickCount(unsigned n) { tickCount_ = n; }
    double tickTimeInterval() const { return tickTimeInterval_; }
    void setTickTimeInterval(double s) { tickTimeInterval_ = s; }
    SpeedCalcDelegate* delegate() const { return delegate_; }
    void setDelegate(SpeedCalcDelegate* d) { delegate_ = d; }  // not owned
    const std::vector<std::shared_ptr<URLSpeedCalc>>& arrayOfURLSpeedCalc() const { return arrayOfURLSpeedCalc_; }
    const std::vector<double>& arrayOfSpeedHistory() const { return arrayOfSpeedHistory_; }
    std::optional<double> startTime() const { return startTime_; }
    const std::shared_ptr<fnd::Timer>& timer() const { return timer_; }
    const std::shared_ptr<InterfaceStats>& interfaceStats() const { return interfaceStats_; }

private:
    std::recursive_mutex lock_;
    int ttl_ = 0;
    SpeedCalcDelegate* delegate_ = nullptr;
    unsigned tickCount_ = 0;
    double tickTimeInterval_ = 0.5;
    std::vector<std::shared_ptr<URLSpeedCalc>> arrayOfURLSpeedCalc_;
    std::optional<double> startTime_;  // seconds since the reference date
    std::shared_ptr<fnd::Timer> timer_;
    std::vector<double> arrayOfSpeedHistory_;
    std::shared_ptr<InterfaceStats> interfaceStats_;
    std::uint64_t observer_ = 0;
};
