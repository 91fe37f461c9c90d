#pragma once
// The traffic recorder in the test's own device (see TrafficFixture.h): the device's zone is the
// test's for the calendar and for the system, and the recorder's queue is settled on demand.
#include <gtest/gtest.h>

#include <vector>

#include "Foundation/DispatchQueue.h"
#include "Foundation/UserDefaults.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "TrafficFixture.h"

struct RecordedStatuses : IFDataMgrLocationServiceDelegate {
    std::vector<int> statuses;
    void appLocationServiceStatus(int status) override { statuses.push_back(status); }
};

class RecorderTest : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named(zone));
        bootAtDate(at(2023, 1, 1));
    }
    void TearDown() override {
        settle();
        TrafficTest::TearDown();
    }
    IFDataMgr& recorder() { return IFDataMgr::sharedObject(); }
    // The recorder's queued work done and its notices delivered.
    static void settle() { fnd::DispatchQueue::settleSerialQueues(); }
    // This billing month's mobile data reads `bytes` (a month calibration).
    void useThisMonth(std::int64_t bytes) { recorder().adjustIFData(0, recorder().trafficUsageThisMonth(0), bytes, 2); }
    // Bytes recorded on a day as counted traffic, through a store worker of the test's own.
    void recordDay(fnd::Date day, std::int64_t wwan, std::int64_t wifi = 0) {
        auto w = worker();
        auto row = w->sumEntityNamed(ifdata::kSumDaily, IFUtil::sharedObject().dateByDay(day));
        row->setValue(row->valueForKey("wwan_in").asInt() + wwan, "wwan_in");
        row->setValue(row->valueForKey("wifi_in").asInt() + wifi, "wifi_in");
        ASSERT_TRUE(w->save());
    }
};
