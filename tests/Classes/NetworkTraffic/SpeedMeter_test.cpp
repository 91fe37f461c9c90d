// The speed meter against a loopback service that streams bytes, the interface counter sampler
// and the shared network check.
#include <gtest/gtest.h>

#include <chrono>

#include "Foundation/RunLoop.h"
#include "Net/Reachability.h"
#include "NetworkTraffic/InterfaceStats.h"
#include "NetworkTraffic/URLSpeedCalc.h"
#include "NetworkTraffic/URLSpeedCalcWrap.h"
#include "Kit/LoopbackService.h"
#include "TrafficFixture.h"

namespace {

// Keeps each callback in order so a test can look back over a whole run. speeds and finished grow
// together, so one index in both belongs to the same report, and so do failures and failureTicks.
// ticks is advanced by the fixture's tick(), not by the meter.
struct Reports : SpeedCalcDelegate {
    int connectionErrors = 0;
    std::vector<std::optional<net::Error>> failures;
    std::vector<int> failureTicks;
    std::vector<std::vector<double>> speeds;
    std::vector<bool> finished;
    int ticks = 0;
    void speedCalcConnectionError() override { ++connectionErrors; }
    void speedCalcDidFailWithError(const std::optional<net::Error>& e) override {
        failures.push_back(e);
        failureTicks.push_back(ticks);
    }
    void networkSpeed(const std::vector<double>& s, bool done) override {
        speeds.push_back(s);
        finished.push_back(done);
    }
};

class SpeedMeterTest : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        setNow(at(2023, 5, 10, 12));
        net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
        URLSpeedCalcWrap::sharedReachability();
        // 256 KB a load, answered at once, again and again.
        service.on("GET", "/blob", [](const svc::RecordedRequest&) { return svc::Reply::bytes(std::string(256 * 1024, 'x')); });
        // Never a byte within the test.
        service.on("GET", "/silent", [](const svc::RecordedRequest&) {
            auto r = svc::Reply::bytes("late");
            r.delay = std::chrono::seconds(60);
            return r;
        });
        ASSERT_TRUE(service.start());
        meter.setDelegate(&reports);
    }
    void TearDown() override {
        // The meter is cancelled while the service still answers, so stopping the service can't
        // feed connection errors into a running measurement. The run loop is then drained while
        // reports and meter still exist, for callbacks already queued.
        meter.cancel();
        service.stop();
        fnd::RunLoop::main().runUntilIdle();
        net::Reachability::setTestStatus(std::nullopt);
        TrafficTest::TearDown();
    }
    // One tick of the meter's timer, with the downloads' callbacks delivered first.
    void tick() {
        // Counted before the run loop turns, so a failure reported during the first tick is
        // stamped 1, not 0.
        ++reports.ticks;
        fnd::RunLoop::main().runFor(meter.tickTimeInterval());
    }
    std::string url(const char* path) const { return service.baseURL() + path; }

    // Members are destroyed in reverse order: meter goes first, before the reports it has as its
    // delegate and the service it loads from.
    svc::LoopbackService service;
    Reports reports;
    URLSpeedCalcWrap meter;
};

TEST_F(SpeedMeterTest, WithoutNetworkNothingStarts) {
    // Replaces the WiFi status from SetUp. The refusal comes before any work: one connection
    // error, no download object, no timer and no request.
    net::Reachability::setTestStatus(net::Reachability::NotReachable);
    EXPECT_FALSE(meter.isNetworkConnected());
    EXPECT_EQ(URLSpeedCalcWrap::availableNetwork(), 0);
    meter.calcSpeedOfURLs({url("/blob")});
    EXPECT_EQ(reports.connectionErrors, 1);
    EXPECT_TRUE(meter.arrayOfURLSpeedCalc().empty());
    EXPECT_FALSE(meter.timer());
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(SpeedMeterTest, AvailableNetworkSwapsTheMonitorsOrder) {
    net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
    // The codes are 2 for WiFi, 1 for mobile and, as the test above shows, 0 for no network.
    EXPECT_EQ(URLSpeedCalcWrap::availableNetwork(), 2);
    net::Reachability::setTestStatus(net::Reachability::ReachableViaWWAN);
    EXPECT_EQ(URLSpeedCalcWrap::availableNetwork(), 1);
    EXPECT_EQ(&URLSpeedCalcWrap::sharedReachability(), &URLSpeedCalcWrap::sharedReachability());
}

TEST_F(SpeedMeterTest, AMeasurementWithDataFinishesAfterTwentySamplesTenSecondsOn) {
    const double start = fnd::Clock::now().secondsSinceReference;
    meter.calcSpeedOfURLs({url("/blob")});
    ASSERT_EQ(meter.arrayOfURLSpeedCalc().size(), 1u);
    auto calc = meter.arrayOfURLSpeedCalc()[0];
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return calc->bytesTotal() > 0; }, 10));
    // The limit of 25 leaves five spare ticks, so a meter that never finishes fails the checks
    // below instead of looping for ever. The empty() test guards back() before the first report.
    for (int i = 0; i < 25 && (reports.finished.empty() || !reports.finished.back()); ++i) {
        // Let a few loads complete and restart between ticks.
        fnd::RunLoop::main().runUntil([&] { return calc->bytesSincePreviousSnapshot() >= 256 * 1024; }, 5);
        tick();
    }
    ASSERT_EQ(reports.speeds.size(), 20u);
    EXPECT_TRUE(reports.finished.back());
    EXPECT_EQ(std::count(reports.finished.begin(), reports.finished.end(), true), 1);
    EXPECT_EQ(reports.speeds.back().size(), 20u);
    // Twenty ticks of half a second make 10.0. The exact match holds only because waiting for
    // bytes between ticks leaves this clock alone.
    EXPECT_DOUBLE_EQ(fnd::Clock::now().secondsSinceReference - start, 10.0);
    EXPECT_TRUE(reports.failures.empty());
    // Finished: the meter is idle again and the loads stop.
    EXPECT_FALSE(meter.timer());
    EXPECT_TRUE(meter.arrayOfURLSpeedCalc().empty());
    EXPECT_GT(service.requestCount(), 1u);  // each load was started again when it ended
}

TEST_F(SpeedMeterTest, AURLThatNeverDeliversFailsOnEveryTickFromTheTwentieth) {
    meter.calcSpeedOfURLs({url("/silent")});
    // The request must have arrived first, so that the failures come from a silent server and not
    // from a connection still being made.
    ASSERT_TRUE(service.waitForRequests(1));
    for (int i = 0; i < 22; ++i) tick();
    EXPECT_EQ(reports.failureTicks, (std::vector<int>{20, 21, 22}));
    // Running out of time carries no error value, unlike a failed connection, so a delegate has to
    // accept an empty optional.
    for (auto& f : reports.failures) EXPECT_FALSE(f);
    EXPECT_TRUE(reports.speeds.empty());
    EXPECT_TRUE(meter.timer());  // a failure does not end the measurement
}

TEST_F(SpeedMeterTest, AFailedConnectionReportsItsErrorOnEveryTick) {
    service.stop();  // nothing listens on the port any more
    meter.calcSpeedOfURLs({url("/blob")});
    auto calc = meter.arrayOfURLSpeedCalc()[0];
    // Waiting for the error before the first tick is what makes three ticks give exactly three
    // failures; otherwise an early tick could pass without one.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return calc->lastError().has_value(); }, 10));
    for (int i = 0; i < 3; ++i) tick();
    ASSERT_EQ(reports.failures.size(), 3u);
    EXPECT_TRUE(reports.failures[0].has_value());
}

TEST_F(SpeedMeterTest, LosingTheNetworkDuringAMeasurementIsReportedButDoesNotStopIt) {
    meter.calcSpeedOfURLs({url("/silent")});
    net::Reachability::setTestStatus(net::Reachability::NotReachable);
    // Delivers the change of status without a tick, so the report comes from the network monitor
    // and not from the meter's timer.
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(reports.connectionErrors, 1);
    EXPECT_TRUE(meter.timer());
}

TEST_F(SpeedMeterTest, TwoOrMoreDownloadsReportTheInterfaceSpeedAlone) {
    // The counter needs a known start before the measurement begins, as the speed is taken from
    // its rise.
    setCounters("en0", 0, 0);
    meter.calcSpeedOfURLs({url("/blob"), url("/blob")});
    auto a = meter.arrayOfURLSpeedCalc()[0];
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return a->bytesTotal() > 0; }, 10));
    setCounters("en0", 512 * 1024, 0);  // 512 KB over the half-second tick: 1024 KB/s
    tick();
    ASSERT_EQ(reports.speeds.size(), 1u);
    EXPECT_NEAR(reports.speeds[0][0], 1024, 1e-6);
}

TEST(InterfaceStats, CountersThatWrapStillGiveTheirIncrement) {
    InterfaceStats::Snapshot a, b;
    a.wifiReceived = 4294967000u;
    b.wifiReceived = 500;
    // 4294967296 - 4294967000 + 500 = 796, the distance across the 32-bit wrap.
    EXPECT_EQ(InterfaceStats::bytesBetweenSnapshot(a, b), 796);
    a.wwanSent = 10, b.wwanSent = 20;
    // Mobile and WiFi, sent and received, go into one sum: 796 + 10.
    EXPECT_EQ(InterfaceStats::bytesBetweenSnapshot(a, b), 806);
}

TEST(InterfaceStats, TwoSnapshotsAtTheSameMomentGiveNoSpeed) {
    fnd::Clock::useVirtual(fnd::Date{500000000.0});
    InterfaceStats stats;
    InterfaceStats::Snapshot s;
    stats.snapshot(s);
    EXPECT_EQ(stats.bytesSinceLastSnapshot(), 0);  // one snapshot only
    // s is changed and passed again, so the increments below depend on stats holding its own copy
    // of each snapshot.
    s.wifiReceived = 2048;
    stats.snapshot(s);  // no time passed
    EXPECT_EQ(stats.bytesSinceLastSnapshot(), 2048);
    // With no time between the snapshots the speed is 0, not a division by zero, though the bytes
    // still count.
    EXPECT_EQ(stats.lastSnapshotSpeed(), 0);
    fnd::Clock::advance(2);
    s.wifiReceived = 6144;
    stats.snapshot(s);
    // (6144 - 2048) bytes are 4 KB, over 2 seconds: 2 KB/s.
    EXPECT_DOUBLE_EQ(stats.lastSnapshotSpeed(), 2.0);
    EXPECT_EQ(stats.bytesSinceFirstSnapshot(), 6144);
    // The clock is shared by the whole process, so later tests would otherwise run on the virtual
    // one.
    fnd::Clock::useReal();
}

}  // namespace
