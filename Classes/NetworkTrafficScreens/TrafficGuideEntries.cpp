/*
 * Passes the guide's entries to the recorder and remembers enough to take them back.
 * noteStartingValues must run before the first entry, since undo restores what it noted.
 */
#include "NetworkTrafficScreens/TrafficGuideEntries.h"

#include "NetworkTraffic/IFDataMgr.h"

namespace {
IFDataMgr& recorder() { return IFDataMgr::sharedObject(); }
constexpr int kMobile = 0, kBillingMonth = 2;
}  // namespace

void TrafficGuideEntries::noteStartingValues() {
    IFDataMgr& r = recorder();
    baoYueLiuLiang_ = r.contractBytes();
    yuJingBaiFenBi_ = r.warningRate();
    benYueYiYong_ = r.trafficUsageThisMonth(kMobile);
    bOpenLocation_ = r.isRealtimeMonitoring();
    planChanged_ = rateChanged_ = monitoringChanged_ = false;
    monthDelta_ = 0;
}

void TrafficGuideEntries::setPlan(std::int64_t bytes) {
    recorder().setContractBytes(bytes);
    planChanged_ = true;
}

void TrafficGuideEntries::setMonthUse(std::int64_t bytes) {
    IFDataMgr& r = recorder();
    const std::int64_t from = r.trafficUsageThisMonth(kMobile);
    r.adjustIFData(kMobile, from, bytes, kBillingMonth);
    // Sums up the corrections: use of 300 set to 500 and then to 450 gives 200 - 50 = 150. If 30
    // more are recorded before undo, it finds 480 and writes 330.
    monthDelta_ += bytes - from;
}

void TrafficGuideEntries::setWarningRate(int percent) {
    recorder().setWarningRate(percent);
    rateChanged_ = true;
}

void TrafficGuideEntries::monitoringChanged() { monitoringChanged_ = true; }

void TrafficGuideEntries::undo() {
    IFDataMgr& r = recorder();
    if (planChanged_) r.setContractBytes(baoYueLiuLiang_);
    if (monthDelta_ != 0) {
        const std::int64_t now = r.trafficUsageThisMonth(kMobile);
        r.adjustIFData(kMobile, now, now - monthDelta_, kBillingMonth);
    }
    if (rateChanged_) r.setWarningRate(yuJingBaiFenBi_);
    if (monitoringChanged_) {
        r.setRealTimeMonitor(bOpenLocation_);
        if (bOpenLocation_) r.startRealtimeMonitoring();
        else r.stopRealtimeMonitoring();
    }
    // Clears the change marks too, so a second undo without new entries writes nothing.
    noteStartingValues();
}
