// The traffic recorder's facade: warning level, month figures, settings, monitoring and the
// location service, notices, and what its reader sees after a write.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "Device/LocationManager.h"
#include "NetworkTraffic/IFDataSettings.h"
#include "NetworkTraffic/LocationMonitor.h"
#include "RecorderFixture.h"

namespace {

// Each test drives the shared recorder on a simulated device: it sets the clock, writes settings,
// calibrates or records traffic, then compares the recorder's figures with hand-worked numbers.
// What the recorder tells its delegates, and the samples it takes, come through queues, so a test
// calls settle() before it looks at them. Saved rows are checked through saved(), apart from the
// recorder's own reading. Location services, permission and place are static state of the
// simulated LocationManager, so they are reset after every test.
class Recorder : public RecorderTest {
protected:
    // The simulation is reset before the base class settles the queues, so work still queued at
    // the end of a test runs against the reset device.
    void TearDown() override {
        dev::LocationManager::resetSimulation();
        RecorderTest::TearDown();
    }
    // Counts saved primary history rows whose latitude is not null. A sample taken without a place
    // is left out, and so is one still queued, so settle() comes first.
    std::size_t locatedSamples() {
        return saved(ifdata::kHistoryPrimary, store::Predicate::comparison("latitude", store::Predicate::Operator::NotEqual,
                                                                           fnd::Value()))
            .size();
    }
};

// One object serves as both delegates, so a test can compare the warnings with the change notices
// that came from the same writes.
struct Warnings : IFDataMgrWarningDelegate, IFDataMgrDelegate {
    std::vector<int> levels;
    int changed = 0;
    void trafficUsageWarning(int level) override { levels.push_back(level); }
    void trafficUsageChanged() override { ++changed; }
    void recommendAdjustingTrafficUsageManually(int) override {}
};

}  // namespace

// Level 1 starts at quota x rate / 100 and level 2 at the quota itself, both inclusive: with
// 1000000 at 90, 899999 gives 0, 900000 gives 1 and 1000000 gives 2. A rate of 0, -5 or 150 gives
// no level 1, though the rate of 0 still reaches level 2 at the quota. A quota of 0 never warns.
TEST_F(Recorder, WarningLevelComparesTheMonthWithTheQuotaAndItsRate) {
    setNow(at(2023, 6, 10, 12));
    const std::int64_t nearMax = 9131138316486228048;  // INT64_MAX x 99 / 100, truncated
    struct Case {
        std::int64_t quota;
        int rate;
        std::int64_t used;
        int level;
    } cases[] = {
        {1000000, 90, 899999, 0}, {1000000, 90, 900000, 1}, {1000000, 90, 1000000, 2},
        {1000000, 0, 899999, 0},  {1000000, 0, 900000, 0},  {1000000, 0, 1000000, 2},
        {1000000, -5, 999999, 0}, {1000000, 150, 999999, 0}, {0, 90, 5000000, 0},
        // quota x rate leaves 64 bits; the threshold still lands where the percentage puts it
        {INT64_MAX, 99, nearMax - 1, 0}, {INT64_MAX, 99, nearMax, 1}, {INT64_MAX, 99, INT64_MAX, 2},
    };
    for (const Case& c : cases) {
        recorder().setContractBytes(c.quota);
        recorder().setWarningRate(c.rate);
        // The calibration is given the current reading as well as the wanted one, so a case
        // replaces the figure left by the case before instead of adding to it. The assertion below
        // makes sure of that before the level is judged.
        useThisMonth(c.used);
        ASSERT_EQ(recorder().trafficUsageThisMonth(0), c.used);
        EXPECT_EQ(recorder().trafficUsageWarning(), c.level) << c.quota << " " << c.rate << " " << c.used;
    }
}

// The daily use divides by the days begun so far and the daily allowance by the days left, both
// counting today. On June 5, 15 MB used is 15 / 5 = 3 MB a day, and 10 MB left is spread over 26
// days. The run-out adds whole days to the present time: 10 / 3 gives 3, so June 8 at 12:00. It
// stops at the month's last day, which is also the answer when nothing is used; without a quota it
// is now.
TEST_F(Recorder, MonthFiguresAndTheDayTheQuotaRunsOut) {
    struct Case {
        const char* what;
        int billingDay;
        fnd::Date now;
        std::int64_t quota, used;
        std::int64_t usedDaily, left, leftDaily;
        fnd::Date runOut;
    } cases[] = {
        {"an hour into the month", 1, at(2023, 6, 1, 1), 100 * MB, 5 * MB, 5 * MB, 95 * MB, 95 * MB / 30, at(2023, 6, 20, 1)},
        {"an hour into a billing month from the 15th", 15, at(2023, 6, 15, 1), 100 * MB, 4 * MB, 4 * MB, 96 * MB,
         96 * MB / 30, at(2023, 7, 9, 1)},
        {"10 MB left at 3 MB a day", 1, at(2023, 6, 5, 12), 25 * MB, 15 * MB, 3 * MB, 10 * MB, 10 * MB / 26,
         at(2023, 6, 8, 12)},
        {"a run-out after the month ends", 1, at(2023, 6, 28, 12), 38 * MB, 28 * MB, 1 * MB, 10 * MB, 10 * MB / 3,
         at(2023, 6, 30)},
        {"nothing used", 1, at(2023, 6, 10, 9), 100 * MB, 0, 0, 100 * MB, 100 * MB / 21, at(2023, 6, 30)},
        {"no quota", 1, at(2023, 6, 10, 9), 0, 5 * MB, 5 * MB / 10, -5 * MB, 0, at(2023, 6, 10, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setNow(c.now);
        // The billing day is set before the usage, because changing it clears the month's
        // calibrations and would wipe the figure just set.
        recorder().setContractDay(c.billingDay);
        recorder().setContractBytes(c.quota);
        useThisMonth(c.used);
        const IFDataMgr::Stat s = recorder().stat();
        EXPECT_EQ(s.wwanUsedThisMonth, c.used);
        EXPECT_EQ(s.wwanUsedDaily, c.usedDaily);
        EXPECT_EQ(s.wwanLeftThisMonth, c.left);
        EXPECT_EQ(s.wwanLeftDaily, c.leftDaily);
        EXPECT_EQ(s.estimatedDayWhenRunOut, c.runOut) << s.estimatedDayWhenRunOut.unixTime() - c.runOut.unixTime();
    }
    // The clock still stands at the last case's June 10, where the month was calibrated too.
    // Today's figure shows only the 2 MB recorded, so month calibrations do not count as today's
    // use.
    recordDay(fnd::Clock::now(), 2 * MB);
    EXPECT_EQ(recorder().stat().wwanUsedToday, 2 * MB);
}

TEST_F(Recorder, SettingsReadOutOfRangeValuesAsTheirDefaults) {
    IFDataSettings settings;
    auto& defaults = fnd::UserDefaults::standard();
    EXPECT_EQ(settings.contractDay(), 1);
    EXPECT_EQ(settings.contractBytes(), 0);
    EXPECT_EQ(settings.locationTTL(), 3600);
    EXPECT_TRUE(settings.realTimeMonitor());
    EXPECT_EQ(settings.locationAccuracyLevel(), 1);
    EXPECT_EQ(settings.warningRate(), 90);
    struct Case {
        const char* key;
        fnd::Value stored;
        // The reader is a function so that it runs after the value is stored. It returns double so
        // that one table can hold whole numbers, fractions and flags.
        std::function<double()> read;
        double expected;
    } cases[] = {
        {ifdata::kContractDayKey, fnd::Value(0), [&] { return settings.contractDay(); }, 1},
        {ifdata::kContractDayKey, fnd::Value(32), [&] { return settings.contractDay(); }, 1},
        {ifdata::kContractDayKey, fnd::Value(31), [&] { return settings.contractDay(); }, 31},
        {ifdata::kContractBytesKey, fnd::Value(-1), [&] { return double(settings.contractBytes()); }, 0},
        {ifdata::kLocationTTLKey, fnd::Value(0.0), [&] { return settings.locationTTL(); }, 3600},
        {ifdata::kLocationTTLKey, fnd::Value(-7.5), [&] { return settings.locationTTL(); }, 3600},
        {ifdata::kLocationTTLKey, fnd::Value(90.5), [&] { return settings.locationTTL(); }, 90.5},
        {ifdata::kLocationAccuracyLevelKey, fnd::Value(5), [&] { return settings.locationAccuracyLevel(); }, 1},
        {ifdata::kLocationAccuracyLevelKey, fnd::Value(2), [&] { return settings.locationAccuracyLevel(); }, 2},
        {ifdata::kWarningRateKey, fnd::Value(250), [&] { return settings.warningRate(); }, 250},
        {ifdata::kRealtimeMonitorKey, fnd::Value(false), [&] { return double(settings.realTimeMonitor()); }, 0},
    };
    for (const Case& c : cases) {
        // Values go straight into the defaults, past the recorder's setters, so the getters alone
        // must deal with a bad one. The warning rate is the exception: 250 comes back unchanged,
        // and it is the warning level that ignores a rate above 100.
        defaults.setObject(c.stored, c.key);
        EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.stored.description();
    }
}

TEST_F(Recorder, AnotherBillingDayClearsThisMonthsCalibrationsFirst) {
    setNow(at(2023, 6, 20, 12));
    // The two days add up to 300 MB, which the calibration below raises to 500 MB for the month
    // that starts on the 1st.
    recordDay(at(2023, 6, 10), 100 * MB);
    recordDay(at(2023, 6, 18), 200 * MB);
    useThisMonth(500 * MB);
    recorder().setContractDay(1);  // the same day: nothing is reset
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), 500 * MB);
    recorder().setContractDay(15);
    EXPECT_EQ(recorder().contractDay(), 15);
    // The billing month now starts on the 15th and holds only the recorded 18th.
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), 200 * MB);
}

// A refused start reports its reason: 3 for the setting, 1 for the services, 2 for a denied
// permission. An undecided permission counts as allowed, and a start that succeeds reports nothing
// here.
TEST_F(Recorder, RealtimeMonitoringStartsOnlyWithTheSettingServicesAndPermission) {
    using Status = dev::LocationAuthorizationStatus;
    struct Case {
        const char* what;
        bool setting, services;
        Status permission;
        std::vector<int> statuses;
        bool monitoring;
    } cases[] = {
        {"setting off", false, true, Status::Authorized, {3}, false},
        {"services off", true, false, Status::Authorized, {1}, false},
        {"denied", true, true, Status::Denied, {2}, false},
        {"allowed", true, true, Status::Authorized, {}, true},
        {"not decided yet", true, true, Status::NotDetermined, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev::LocationManager::resetSimulation();
        dev::LocationManager::setLocationServicesEnabled(c.services);
        dev::LocationManager::setAuthorizationStatus(c.permission);
        auto heard = std::make_shared<RecordedStatuses>();
        recorder().setLocationDelegate(heard);
        recorder().setRealTimeMonitor(c.setting);
        // Monitoring is stopped first so that the state checked below comes from this start.
        // Otherwise the last case could pass on what the one before it left running.
        recorder().stopRealtimeMonitoring();
        recorder().startRealtimeMonitoring();
        EXPECT_EQ(heard->statuses, c.statuses);
        EXPECT_EQ(recorder().locationMonitor().isMonitoring(), c.monitoring);
        EXPECT_EQ(recorder().isRealtimeMonitoring(), c.setting && c.services && c.permission != Status::Denied);
    }
    // With the setting off, a start leaves a running monitor as it was.
    recorder().setRealTimeMonitor(false);
    // This relies on the last case of the table having left the monitor running.
    recorder().startRealtimeMonitoring();
    EXPECT_TRUE(recorder().locationMonitor().isMonitoring());
}

// Updates closer than 10 s to the last accepted one take no sample; the accuracy level picks
// continuous updates (level 1) or significant changes (level 2), and a change of level restarts
// monitoring in the new mode.
TEST_F(Recorder, LocationUpdatesTakeSamplesAtMostEveryTenSecondsInTheChosenMode) {
    setNow(at(2023, 6, 10, 12));
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Authorized);
    dev::LocationManager::setCurrentLocation(dev::Location(31.2000, 121.5));
    auto heard = std::make_shared<RecordedStatuses>();
    recorder().setLocationDelegate(heard);
    // The stored 5 reads as 1, so the setter has to compare with the level as read, not as stored,
    // to find nothing changed.
    fnd::UserDefaults::standard().setObject(fnd::Value(5), ifdata::kLocationAccuracyLevelKey);
    recorder().setLocationAccuracyLevel(1);  // reads 1 already: nothing restarts
    EXPECT_FALSE(recorder().locationMonitor().isMonitoring());
    recorder().startRealtimeMonitoring();
    settle();
    EXPECT_EQ(locatedSamples(), 1u);  // the place at start

    // The samples fall due at 0, 10 and 29 seconds. The update at 5 s is refused, and the one at
    // 10 s is taken because exactly ten seconds is enough and a refused update does not restart
    // the wait. At 19 s only 9 have passed, and at 29 s it is 19.
    struct Step {
        double after;    // seconds on
        double metres;   // north of the start
        std::size_t samples;
    } continuous[] = {{5, 300, 1}, {5, 600, 2}, {9, 900, 2}, {10, 1000, 3}};
    for (const Step& s : continuous) {
        fnd::Clock::advance(s.after);
        // A degree of latitude is taken as 111000 m, so 300 m north adds about 0.0027 degrees.
        dev::LocationManager::setCurrentLocation(dev::Location(31.2 + s.metres / 111000.0, 121.5));
        settle();
        EXPECT_EQ(locatedSamples(), s.samples) << s.metres;
    }
    // One status 0 for each sample taken; the two refused updates report nothing.
    EXPECT_EQ(heard->statuses, std::vector<int>(3, 0));

    recorder().setLocationAccuracyLevel(2);  // significant changes only, from the place it has now
    settle();
    // The count is taken after the restart has settled, so the checks below hold whether or not
    // the restart took a sample itself.
    const std::size_t atRestart = locatedSamples();
    // Thirty seconds is well past the ten-second limit, so only the distance decides: 300 m from
    // the place at restart is ignored and 1000 m is taken.
    fnd::Clock::advance(30);
    dev::LocationManager::setCurrentLocation(dev::Location(31.2 + 1300 / 111000.0, 121.5));  // 300 m on
    settle();
    EXPECT_EQ(locatedSamples(), atRestart);
    fnd::Clock::advance(30);
    dev::LocationManager::setCurrentLocation(dev::Location(31.2 + 2000 / 111000.0, 121.5));  // 1 km on
    settle();
    EXPECT_EQ(locatedSamples(), atRestart + 1);
}

// All three failures save a sample. An unknown location names no cause, while a denial reports 2
// or, once the services are off, 1, even though the permission is still denied: the services are
// looked at first.
TEST_F(Recorder, AFailureTakesASampleAndNamesTheCauseOnlyWhenThereIsOne) {
    setNow(at(2023, 6, 10, 12));
    auto heard = std::make_shared<RecordedStatuses>();
    recorder().setLocationDelegate(heard);
    auto manager = dev::LocationManager::create();
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Authorized);
    recorder().didFailWithError(*manager, {dev::kLocationErrorLocationUnknown});
    settle();
    EXPECT_EQ(saved(ifdata::kHistoryPrimary).size(), 1u);
    EXPECT_TRUE(heard->statuses.empty());
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Denied);
    recorder().didFailWithError(*manager, {dev::kLocationErrorDenied});
    dev::LocationManager::setLocationServicesEnabled(false);
    recorder().didFailWithError(*manager, {dev::kLocationErrorDenied});
    settle();
    EXPECT_EQ(saved(ifdata::kHistoryPrimary).size(), 3u);
    EXPECT_EQ(heard->statuses, (std::vector<int>{2, 1}));
}

// A sample that waits for its place asks for one fix; fixes are asked for at most once a minute.
TEST_F(Recorder, AWaitingSampleGetsItsPlaceFromOneFixAskedForAtMostOnceAMinute) {
    setNow(at(2023, 6, 10, 12));
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Authorized);
    recorder().recordTrafficAtCurrentLocation(nullptr, true);
    settle();
    LocationMonitor& monitor = recorder().locationMonitor();
    ASSERT_TRUE(monitor.isGettingLocation());  // no place known yet: the fix is still coming
    dev::LocationManager::setCurrentLocation(dev::Location(31.2, 121.5));
    settle();
    EXPECT_FALSE(monitor.isGettingLocation());
    EXPECT_EQ(locatedSamples(), 2u);  // the waiting sample and the fix's own

    // With no place to deliver, a fix that is asked for stays pending, so isGettingLocation()
    // shows whether the request went out.
    dev::LocationManager::setCurrentLocation(std::nullopt);
    // The waits add up to 30, 59 and 61 seconds since the first fix was asked for. Only the last
    // is past the minute, which also shows that refused requests do not start it again.
    for (auto [after, asks] : {std::pair{30.0, false}, {29.0, false}, {2.0, true}}) {
        fnd::Clock::advance(after);
        monitor.getLocationOnce();
        settle();
        EXPECT_EQ(monitor.isGettingLocation(), asks) << after;
        // The pending request is dropped so that the next round starts with none.
        monitor.stopGettingLocation();
    }
}

// With the default rate of 90 the warning starts at 9 MB, so levels read at the moment of each
// write would be 0, 1 and 2. The notices wait for the main queue and by then all find 10 MB, the
// full quota.
TEST_F(Recorder, StoreChangesReachTheWarningDelegateAndTheScreenOnTheMainThread) {
    setNow(at(2023, 6, 10, 12));
    auto heard = std::make_shared<Warnings>();
    recorder().setWarningDelegate(heard);
    recorder().setDelegate(heard);
    recorder().setContractBytes(10 * MB);
    useThisMonth(5 * MB);  // below the rate: no warning, but a change
    useThisMonth(9 * MB);
    useThisMonth(10 * MB);
    EXPECT_TRUE(heard->levels.empty());  // nothing before the main queue runs
    settle();
    EXPECT_EQ(heard->levels, (std::vector<int>{2, 2, 2}));  // each notice reads the saved state when it runs
    // Three calibrations make three changes; setting the quota is not counted as one.
    EXPECT_EQ(heard->changed, 3);
}

// A reader that merged two sums of one day holds that day as an unsaved change, which a fetch
// does not refresh: only a fresh context sees the writer's later calibration of that day.
TEST_F(Recorder, AWriteTheMainThreadWaitedForIsWhatItReadsNext) {
    setNow(at(2023, 6, 10, 12));
    {
        auto w = worker();
        for (std::int64_t bytes : {3 * MB, 4 * MB}) {
            // Rows are inserted directly to get two sums for the same day, which the reader then
            // has to merge.
            auto row = w->insertNewObject(ifdata::kSumDaily);
            row->setValue(at(2023, 6, 9), "date");
            row->setValue(bytes, "wwan_in");
        }
        ASSERT_TRUE(w->save());
    }
    // This read is part of the setup: it makes the reader merge 3 MB and 4 MB and so hold the
    // unsaved change described above.
    ASSERT_EQ(recorder().trafficUsageThisMonth(0), 7 * MB);
    recorder().setWWANUsage(20 * MB, 0, at(2023, 6, 9));
    ASSERT_TRUE(recorder().save());
    // The calibration adds to what was recorded, 7 + 20 = 27 MB. A reader still holding its merged
    // day would miss the 20.
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), 27 * MB);
}

TEST_F(Recorder, ADayWithoutLocatedTrafficLosesItsLocationMark) {
    setNow(at(2023, 6, 10, 12));
    {
        auto w = worker();
        // The day is marked as having located traffic on both networks, though no located sample
        // exists for it.
        auto row = w->sumEntityNamed(ifdata::kSumDaily, at(2023, 6, 9));
        row->setValue(true, "has_wwan_location");
        row->setValue(true, "has_wifi_location");
        ASSERT_TRUE(w->save());
    }
    // Asking for the summaries is what clears the mark, and the change is saved by the time the
    // call returns. Only network 0 is asked about, so the Wi-Fi mark stays. The time of 15:00
    // still finds the row dated at the start of that day.
    EXPECT_TRUE(recorder().locationSummariesForDay(at(2023, 6, 9, 15), 0).empty());
    auto day = saved(ifdata::kSumDaily);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_FALSE(day[0]->valueForKey("has_wwan_location").truth());
    EXPECT_TRUE(day[0]->valueForKey("has_wifi_location").truth());
}
