#include <gtest/gtest.h>

#include "Device/Location.h"
#include "TrafficFixture.h"
#include "WallClockHours.h"

using store::Predicate;

namespace {
class Sampling : public TrafficTest {
protected:
    std::map<fnd::Date, std::int64_t> hourly() { return byDate(ifdata::kSumHourly); }
    std::map<fnd::Date, std::int64_t> daily() { return byDate(ifdata::kSumDaily); }
    std::map<fnd::Date, std::int64_t> byDate(const char* entity) {
        std::map<fnd::Date, std::int64_t> out;
        for (const auto& r : saved(entity)) out[dateOf(r)] += wwan(r) + wifi(r);
        return out;
    }
    static std::int64_t total(const std::map<fnd::Date, std::int64_t>& m) {
        std::int64_t t = 0;
        for (auto& [d, b] : m) t += b;
        return t;
    }
    std::vector<IFDataCalc::Row> samples() {
        store::Context c(IFDataStorage::persistentStoreCoordinator());
        store::FetchRequest r(ifdata::kHistoryPrimary);
        r.sortDescriptors = {{"sequence", true}};
        return c.executeFetchRequest(r).value_or(std::vector<IFDataCalc::Row>{});
    }
    void sampleAt(IFDataCalc& w, fnd::Date when, const dev::Location* where = nullptr, bool later = false) {
        setNow(when);
        w.recordTrafficAtCurrentLocation(where, later);
    }
    // Two samples of a boot a day old, with 1,000 mobile bytes a second between them.
    std::unique_ptr<IFDataCalc> thousandBytesASecond(fnd::Date from, fnd::Date to) {
        bootAtDate(from.adding(-86400));
        setCounters("ww0", 1000, 0);
        auto w = worker();
        sampleAt(*w, from);
        setCounters("ww0", 1000 + std::uint64_t(to.since(from)) * 1000, 0);
        sampleAt(*w, to);
        return w;
    }
    // A device of its own, in a sandbox of its own below the test's, for case `index` of a table.
    void freshDeviceIn(const char* zoneName, std::size_t index) {
        if (home_.empty()) home_ = fnd::Sandbox::root();
        fnd::Sandbox::setRoot(home_ + "/" + std::to_string(index));
        zone = zoneName;
        SetUp();
    }

private:
    std::string home_;
};
}  // namespace

TEST(CounterArithmetic, WrapsRestartsAndCountersThatWentBack) {
    struct Case {
        std::uint32_t pI, pO, cI, cO, dI, dO;
    } cases[] = {
        {100, 200, 150, 260, 50, 60},                          // both went up
        {4294967000u, 4294967000u, 1000, 1000, 1296, 1296},    // both wrapped
        {3000000000u, 3000000000u, 5000, 5000, 5000, 5000},    // both restarted
        {4294967000u, 100, 1000, 300, 1296, 200},              // one wrapped, the other went up
        {4294967000u, 100, 500, 100 + 2147483648u, 796, 2147483648u},  // one wrapped, the other rose by 2^31
        {5000, 100, 4000, 200, 4000, 100},                     // one went back a little: it restarted, the other rose
        {100, 100, 0, 0, 0, 0},                                // nothing read
    };
    for (const Case& c : cases) {
        std::uint32_t dI = 0, dO = 0;
        IFDataCalc::calcAndAdjustIBytes(c.pI, c.pO, c.cI, c.cO, &dI, &dO);
        EXPECT_EQ(dI, c.dI) << c.pI << "->" << c.cI;
        EXPECT_EQ(dO, c.dO) << c.pO << "->" << c.cO;
    }
}

TEST_F(Sampling, TheFirstSampleCountsWiFiSinceBootAsThisMonthsAndNoMobileData) {
    bootAtDate(at(2023, 6, 1, 8));
    setNow(at(2023, 6, 9, 9));  // up eight days
    setCounters("wl0", 300, 200);
    setCounters("ww0", 1000, 1000);
    auto w = worker();
    w->recordTrafficAtCurrentLocation(nullptr, false);
    EXPECT_EQ(notices.lostOnReboot, 0);  // nothing was recorded that a reboot could have lost
    EXPECT_EQ(notices.longTime, 1);
    EXPECT_TRUE(daily().empty());
    EXPECT_EQ(w->trafficUsageThisMonth(1), 500);
    EXPECT_EQ(w->trafficUsageThisMonth(0), 0);
    EXPECT_EQ(w->trafficUsageOfWifiSinceBoot(), 500);

    setCounters("wl0", 400, 200);
    sampleAt(*w, at(2023, 6, 9, 9, 10));
    EXPECT_EQ(w->trafficUsageThisMonth(1), 600);
    EXPECT_EQ(w->trafficUsageOfWifiSinceBoot(), 600);
    EXPECT_EQ(notices.lostOnReboot, 0);
}

TEST_F(Sampling, BytesSpreadOverTheHoursTheyFellIn) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 5000, 100);
    auto w = worker();
    sampleAt(*w, at(2023, 6, 1, 9, 40));
    setCounters("ww0", 5000 + 1200000, 100);
    sampleAt(*w, at(2023, 6, 1, 10, 20));
    EXPECT_EQ(hourly(), (std::map<fnd::Date, std::int64_t>{{at(2023, 6, 1, 9), 600000}, {at(2023, 6, 1, 10), 600000}}));
    EXPECT_EQ(daily(), (std::map<fnd::Date, std::int64_t>{{at(2023, 6, 1), 1200000}}));
    EXPECT_EQ(w->trafficUsageToday(0), 1200000);
    EXPECT_EQ(w->trafficUsageThisMonth(0), 1200000);
    EXPECT_EQ(notices.changed, 2);  // one a sample: the boot record was saved before the delegate was set
}

// On the 25-hour day of the autumn change each bucket takes its share by its real length, and
// the shares add up to the bytes to the last one.
TEST_F(Sampling, AcrossATwentyFiveHourDayTheSharesAddUpToTheBytes) {
    zone = "Europe/Berlin";
    SetUp();
    bootAtDate(at(2023, 10, 27));
    setCounters("ww0", 1000, 0);
    auto w = worker();
    sampleAt(*w, at(2023, 10, 28, 12));
    setCounters("ww0", 1000 + 4900007, 0);
    sampleAt(*w, at(2023, 10, 30, 12));  // 12 + 25 + 12 hours later
    auto days = daily();
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[at(2023, 10, 28)], 1200001);
    EXPECT_EQ(days[at(2023, 10, 29)], 2500004);  // 25/49 of the bytes
    EXPECT_EQ(days[at(2023, 10, 30)], 1200002);
    auto hours = hourly();
    EXPECT_EQ(hours.size(), 49u);  // the repeated 02:00 hour is an hour of its own
    EXPECT_EQ(total(hours), 4900007);
}

// The day after a spring change at midnight (Santiago, 2024-09-08) gets its own row: an hour's
// bytes across 9/9 00:00 split between the two days.
TEST_F(Sampling, TheDayAfterAMidnightSpringChangeIsADayOfItsOwn) {
    zone = "America/Santiago";
    SetUp();
    bootAtDate(at(2024, 9, 7));
    setCounters("ww0", 1000, 0);
    auto w = worker();
    sampleAt(*w, at(2024, 9, 8, 23, 32));
    setCounters("ww0", 1000 + 3600, 0);
    sampleAt(*w, at(2024, 9, 9, 0, 32));
    EXPECT_EQ(daily(), (std::map<fnd::Date, std::int64_t>{{at(2024, 9, 8, 1), 1680}, {at(2024, 9, 9), 1920}}));
}

// The hour the clock repeats in autumn is a row of its own, and a spread is cut at each hour's
// end: both 01:00 hours of New York, both 02:00 hours of Berlin, each with its own bytes.
TEST_F(Sampling, TheRepeatedAutumnHourIsAnHourOfItsOwn) {
    struct Case {
        const char* zone;
        int year, month, day, repeated;  // the wall hour shown twice
    } cases[] = {{"America/New_York", 2023, 11, 5, 1}, {"Europe/Berlin", 2023, 10, 29, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        freshDeviceIn(c.zone, std::size_t(&c - cases));
        const fnd::Date firstStart = at(c.year, c.month, c.day, c.repeated);  // the first occurrence
        const fnd::Date secondStart = firstStart.adding(3600);
        const fnd::Date nextHour = secondStart.adding(3600);
        bootAtDate(firstStart.adding(-86400));
        setCounters("ww0", 1000, 0);
        auto w = worker();
        sampleAt(*w, firstStart.adding(1800));  // hh:30, first time
        setCounters("ww0", 1000 + 3600, 0);
        sampleAt(*w, secondStart.adding(1800));  // hh:30, second time: 1800 bytes in each hour
        setCounters("ww0", 1000 + 7200, 0);
        sampleAt(*w, nextHour.adding(1800));  // the hour after: 1800 in the second hh, 1800 after it
        EXPECT_EQ(hourly(), (std::map<fnd::Date, std::int64_t>{
                                {firstStart, 1800}, {secondStart, 3600}, {nextHour, 1800}}));
        EXPECT_EQ(total(daily()), 7200);  // the day as before: one row with every byte
        EXPECT_EQ(daily().size(), 1u);
    }
}

// An hour the clock leaves early, where the standard offset moves by half an hour (Caracas
// 02:30 -> 03:00, Pyongyang 23:30 -> 00:00), holds only the seconds it lasted, and the next hour
// all of its own; whole-hour spring changes west and east of UTC, and Lord Howe's half-hour one
// (whose 02:30 hour is dated 01:30 of the old offset), are the controls. 1,000 bytes a second
// throughout; days and the month as before.
TEST_F(Sampling, AnHourCutShortByAChangeOfOffsetHoldsOnlyTheSecondsItLasted) {
    struct Hour {
        int month, day, hour, minute;  // wall time of the row's date
        std::int64_t bytes;
    };
    struct Case {
        const char* zone;
        int year;
        Hour from, to;  // the two samples (bytes unused)
        std::vector<Hour> hours, days;
    } cases[] = {
        {"America/Caracas", 2016, {5, 1, 1, 40}, {5, 1, 3, 50},
         {{5, 1, 1, 0, 1200000}, {5, 1, 2, 0, 1800000}, {5, 1, 3, 0, 3000000}}, {{5, 1, 0, 0, 6000000}}},
        {"Asia/Pyongyang", 2018, {5, 4, 22, 40}, {5, 5, 0, 50},
         {{5, 4, 22, 0, 1200000}, {5, 4, 23, 0, 1800000}, {5, 5, 0, 0, 3000000}},
         {{5, 4, 0, 0, 3000000}, {5, 5, 0, 0, 3000000}}},
        {"America/New_York", 2016, {3, 13, 1, 40}, {3, 13, 3, 50},
         {{3, 13, 1, 0, 1200000}, {3, 13, 3, 0, 3000000}}, {{3, 13, 0, 0, 4200000}}},
        {"Europe/Berlin", 2016, {3, 27, 1, 40}, {3, 27, 3, 50},
         {{3, 27, 1, 0, 1200000}, {3, 27, 3, 0, 3000000}}, {{3, 27, 0, 0, 4200000}}},
        {"Australia/Lord_Howe", 2016, {10, 2, 1, 40}, {10, 2, 3, 50},
         {{10, 2, 1, 0, 1200000}, {10, 2, 1, 30, 1800000}, {10, 2, 3, 0, 3000000}}, {{10, 2, 0, 0, 6000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        freshDeviceIn(c.zone, std::size_t(&c - cases));
        auto when = [&](const Hour& h) { return at(c.year, h.month, h.day, h.hour, h.minute); };
        auto rows = [&](const std::vector<Hour>& hs) {
            std::map<fnd::Date, std::int64_t> m;
            for (const Hour& h : hs) m[when(h)] = h.bytes;
            return m;
        };
        const fnd::Date from = when(c.from), to = when(c.to);
        auto w = thousandBytesASecond(from, to);
        EXPECT_EQ(hourly(), rows(c.hours));
        EXPECT_EQ(daily(), rows(c.days));
        EXPECT_EQ(w->trafficUsageThisMonth(0), std::int64_t(to.since(from)) * 1000);
    }
}

// Every stretch of one wall-clock hour is a row of its own holding the bytes of the seconds it
// lasted, dated as stores have it, and belongs to the day it begins in, whose hours add up to the
// day. Python's zoneinfo marks out the stretches on days whose clocks change at full, half and
// quarter hours and at midnight, west and east of UTC; 1,000 bytes a second from an hour before
// the day to an hour after it.
TEST_F(Sampling, EachStretchOfAWallClockHourIsARowOfItsOwnAsPythonMarksThemOut) {
    wallclock::forEachChangeDay([&](const wallclock::Day& c, const wallclock::DayHours& p, std::size_t i) {
        freshDeviceIn(c.zone, i);
        const fnd::Date from = p.start.adding(-3600);
        auto w = thousandBytesASecond(from, p.end.adding(3600));

        std::map<fnd::Date, std::int64_t> hours;
        for (const wallclock::Hour& h : p.hours) hours[h.date] = h.seconds * 1000;
        EXPECT_EQ(hourly(), hours);
        auto listed = [&](fnd::Date day) {
            std::vector<std::pair<fnd::Date, std::int64_t>> rows;
            for (const auto& r : w->summariesForDay(day)) rows.emplace_back(dateOf(r), wwan(r));
            return rows;
        };
        std::vector<std::pair<fnd::Date, std::int64_t>> ofTheDay;
        for (const wallclock::Hour& h : p.ofTheDay()) ofTheDay.emplace_back(h.date, h.seconds * 1000);
        EXPECT_EQ(listed(p.start), ofTheDay);
        const std::int64_t day = std::int64_t(p.end.since(p.start)) * 1000;
        EXPECT_EQ(daily(), (std::map<fnd::Date, std::int64_t>{
                               {IFUtil::sharedObject().dateByDay(from), 3600000}, {p.start, day}, {p.end, 3600000}}));
        // The days around it list the hour each holds and nothing of this day.
        for (fnd::Date other : {from, p.end}) {
            std::int64_t sum = 0;
            for (const auto& [date, bytes] : listed(other)) sum += bytes;
            EXPECT_EQ(sum, 3600000) << (other == from ? "the day before" : "the day after");
        }
    });
}

TEST_F(Sampling, SamplesOfTheSameMomentAndSamplesOutOfOrderBookIntoTheirOwnHour) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 1000, 0);
    auto w = worker();
    sampleAt(*w, at(2023, 6, 1, 12, 30));
    setCounters("ww0", 1700, 0);
    sampleAt(*w, at(2023, 6, 1, 12, 30));  // the same moment: the bytes still count
    EXPECT_EQ(hourly(), (std::map<fnd::Date, std::int64_t>{{at(2023, 6, 1, 12), 700}}));
    setCounters("ww0", 1750, 0);
    sampleAt(*w, at(2023, 6, 1, 11, 15));  // the clock went back: nothing is spread over 11:15-12:30
    EXPECT_EQ(hourly(), (std::map<fnd::Date, std::int64_t>{{at(2023, 6, 1, 11), 50}, {at(2023, 6, 1, 12), 700}}));
    EXPECT_EQ(total(daily()), 750);
}

// An interface that vanishes, comes back restarted or appears changes only its own share.
TEST_F(Sampling, EachInterfaceIsDifferencedOnItsOwn) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("wl0", 1000000, 1000);
    setCounters("wl1", 4000000000u, 10);
    auto w = worker();
    sampleAt(*w, at(2023, 6, 1, 9));
    removeInterface("wl1");
    setCounters("wl0", 1001000, 1000);
    sampleAt(*w, at(2023, 6, 1, 9, 10));
    setCounters("wl1", 50, 5);  // back, restarted
    sampleAt(*w, at(2023, 6, 1, 9, 20));
    setCounters("wl2", 70, 7);  // new since the last sample
    sampleAt(*w, at(2023, 6, 1, 9, 30));
    std::vector<std::pair<std::int64_t, std::int64_t>> increments;
    for (const auto& s : samples())
        increments.emplace_back(s->valueForKey("wifi_in_increment").asInt(), s->valueForKey("wifi_out_increment").asInt());
    EXPECT_EQ(increments, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {1000, 0}, {50, 5}, {70, 7}}));
    EXPECT_EQ(total(daily()), 1000 + 55 + 77);
    // The sample still keeps the sums of the counters.
    EXPECT_EQ(samples().back()->valueForKey("wifi_in").asInt(), 1001000 + 50 + 70);
}

TEST_F(Sampling, AfterARebootTheNewCountersSpreadFromTheBootMoment) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 10000000, 0);
    worker()->recordTrafficAtCurrentLocation(nullptr, false);
    setNow(at(2023, 6, 1, 9));
    worker()->recordTrafficAtCurrentLocation(nullptr, false);
    notices = {};
    bootAtDate(at(2023, 6, 1, 10, 30));  // rebooted; the app starts anew
    setCounters("ww0", 3000, 0);
    setNow(at(2023, 6, 1, 12, 30));
    worker()->recordTrafficAtCurrentLocation(nullptr, false);
    EXPECT_EQ(notices.lostOnReboot, 1);  // the last sample is more than an hour before the boot
    EXPECT_EQ(hourly(), (std::map<fnd::Date, std::int64_t>{
                            {at(2023, 6, 1, 10), 750}, {at(2023, 6, 1, 11), 1500}, {at(2023, 6, 1, 12), 750}}));
}

// Without a boot moment nothing is spread back in time: the bytes stay in the sample's own hour.
TEST_F(Sampling, AnUnreadableBootTimeAddsNoRowBeforeTheBoot) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 10000000, 0);
    setNow(at(2023, 6, 1, 8));
    worker()->recordTrafficAtCurrentLocation(nullptr, false);
    bootAt.reset();
    setCounters("ww0", 3000, 0);  // counters started again
    setNow(at(2023, 6, 1, 12, 30));
    worker()->recordTrafficAtCurrentLocation(nullptr, false);
    EXPECT_EQ(hourly(), (std::map<fnd::Date, std::int64_t>{{at(2023, 6, 1, 12), 3000}}));
    EXPECT_EQ(daily(), (std::map<fnd::Date, std::int64_t>{{at(2023, 6, 1), 3000}}));
}

TEST_F(Sampling, AWallClockChangeStartsABootRecordAndItsStretchIsNotCounted) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 1000, 0);
    setNow(at(2023, 6, 1, 9));
    worker()->recordTrafficAtCurrentLocation(nullptr, false);
    // The clock is set two hours on: the boot moment, now less the time since boot, moves with it.
    bootAt = *bootAt + 7200;
    setNow(at(2023, 6, 1, 11, 5));
    setCounters("ww0", 5000, 0);
    auto w = worker();
    EXPECT_EQ(saved(ifdata::kBoot).size(), 2u);
    w->recordTrafficAtCurrentLocation(nullptr, false);
    setCounters("ww0", 5300, 0);
    sampleAt(*w, at(2023, 6, 1, 11, 10));
    EXPECT_EQ(total(daily()), 300);
}

TEST_F(Sampling, ALateFixReachesOnlySamplesYoungerThanTheTTL) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 1000, 0);
    auto w = worker();
    sampleAt(*w, at(2023, 6, 1, 9), nullptr, true);
    sampleAt(*w, at(2023, 6, 1, 10), nullptr, true);
    EXPECT_EQ(notices.needsLocation, 2);
    EXPECT_EQ(w->dataToBeLocatedLater().size(), 2u);
    dev::Location fix(31.2304, 121.4737);
    sampleAt(*w, at(2023, 6, 1, 10, 30), &fix);
    EXPECT_TRUE(w->dataToBeLocatedLater().empty());
    auto s = samples();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(s[0]->valueForKey("latitude").isNull());  // 90 minutes old
    EXPECT_DOUBLE_EQ(s[1]->valueForKey("latitude").asDouble(), 31.2304);  // 30 minutes old
    EXPECT_DOUBLE_EQ(s[2]->valueForKey("longitude").asDouble(), 121.4737);
}

TEST_F(Sampling, ALocatedSampleMarksTheBucketsItLiesInOrShortlyAfter) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 1000, 0);
    auto w = worker();
    sampleAt(*w, at(2023, 6, 1, 7, 45));
    setCounters("ww0", 1000 + 165000, 0);
    dev::Location here(31.2, 121.4);
    sampleAt(*w, at(2023, 6, 1, 10, 30), &here);
    std::map<int, bool> marked;
    for (const auto& r : saved(ifdata::kSumHourly)) {
        fnd::DateComponents c = fnd::Calendar::current().components(dateOf(r));
        marked[int(c.hour)] = r->valueForKey("has_wwan_location").asBool();
        EXPECT_FALSE(r->valueForKey("has_wifi_location").asBool());
    }
    EXPECT_EQ(marked, (std::map<int, bool>{{7, false}, {8, false}, {9, true}, {10, true}}));
    EXPECT_TRUE(saved(ifdata::kSumDaily).at(0)->valueForKey("has_wwan_location").asBool());
}

// The first sample of a boot asks the last sample kept of its kind whether the history holds one,
// instead of looking back through it; a store from before those were kept looks back once, and
// keeps them from then on.
TEST_F(Sampling, TheLastSampleOfEachKindIsKeptForTheFirstSampleOfABoot) {
    auto kept = [&] {
        std::map<std::string, std::tuple<std::int64_t, std::int64_t, fnd::Date>> out;
        for (const auto& r : saved(ifdata::kSumSpecial, Predicate::comparison("key", Predicate::Operator::In,
                                                                               fnd::Value(fnd::Array{fnd::Value(ifdata::kLastWWANSample),
                                                                                                     fnd::Value(ifdata::kLastWiFiSample)})))) {
            const bool wifi = r->valueForKey("key").asString() == ifdata::kLastWiFiSample;
            out[wifi ? "wifi" : "wwan"] = {r->valueForKey(wifi ? "wifi_in" : "wwan_in").asInt(),
                                           r->valueForKey(wifi ? "wifi_out" : "wwan_out").asInt(), dateOf(r)};
        }
        return out;
    };
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 1000, 10);
    setCounters("wl0", 300, 200);
    sampleAt(*worker(), at(2023, 6, 1, 7));
    setCounters("ww0", 1500, 10);
    sampleAt(*worker(), at(2023, 6, 1, 8));
    EXPECT_EQ(kept(), (std::map<std::string, std::tuple<std::int64_t, std::int64_t, fnd::Date>>{
                          {"wwan", {1500, 10, at(2023, 6, 1, 8)}}, {"wifi", {300, 200, at(2023, 6, 1, 8)}}}));

    // An earlier build's store: the samples without the rows kept of them.
    {
        store::Context c(IFDataStorage::persistentStoreCoordinator());
        store::FetchRequest r(ifdata::kSumSpecial);
        r.predicate = Predicate::comparison("key", Predicate::Operator::NotEqual, ifdata::kWifiTrafficSinceBoot);
        for (const auto& row : c.executeFetchRequest(r).value_or(std::vector<IFDataCalc::Row>{}))
            if (row->valueForKey("key").asString().starts_with("SUM_LAST")) c.deleteObject(row);
        ASSERT_TRUE(c.save());
    }
    ASSERT_TRUE(kept().empty());
    const std::int64_t before = total(daily());
    bootAtDate(at(2023, 6, 1, 10));
    setCounters("ww0", 300, 0);
    setCounters("wl0", 50, 5);
    sampleAt(*worker(), at(2023, 6, 1, 10, 30));
    EXPECT_EQ(total(daily()) - before, 300 + 55);  // the bytes since the boot, as an earlier sample of each kind exists
    EXPECT_EQ(kept(), (std::map<std::string, std::tuple<std::int64_t, std::int64_t, fnd::Date>>{
                          {"wwan", {300, 0, at(2023, 6, 1, 10, 30)}}, {"wifi", {50, 5, at(2023, 6, 1, 10, 30)}}}));
}
