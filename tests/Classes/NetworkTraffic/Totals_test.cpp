/*
 * Checks how the traffic engine turns day rows, calibrations and located samples into the totals
 * it shows. A test sets the virtual clock, then either writes day rows through a worker or feeds
 * it interface counters, and reads the totals back from that same worker. The clock decides which
 * rows count as today or this month, so it is set before the totals are read. Where a test must
 * know what reached the store, it goes through saved() or the sqlite3 shell rather than the
 * worker.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "Device/Location.h"
#include "TrafficFixture.h"
#include "support/Shell.h"

namespace {

class Totals : public TrafficTest {
protected:
    // The boot moment lies before the dates the tests use, so the uptime that the fixture derives
    // from it is positive.
    void SetUp() override {
        TrafficTest::SetUp();
        bootAtDate(at(2023, 1, 1));
    }
    // Recorded mobile-data bytes of one day, added to what the day had.
    void record(IFDataCalc& w, fnd::Date day, std::int64_t bytes) {
        auto row = w.sumEntityNamed(ifdata::kSumDaily, IFUtil::sharedObject().dateByDay(day));
        // Reading the old value first lets a test book a day twice: 50 MB and then 5 MB on 20 June
        // leave 55 MB in one row.
        row->setValue(row->valueForKey("wwan_in").asInt() + bytes, "wwan_in");
        // A failed ASSERT leaves only this helper; the test that called it goes on, already marked
        // as failed.
        ASSERT_TRUE(w.save());
    }
};
}  // namespace

TEST_F(Totals, MonthCalibrationsBuildOnEachOtherAndResetToTheRecordedDays) {
    setNow(at(2023, 6, 20, 12));
    auto w = worker();
    record(*w, at(2023, 6, 10), 100 * MB);
    record(*w, at(2023, 6, 15), 200 * MB);
    EXPECT_EQ(w->trafficUsageThisMonth(0), 300 * MB);
    // The arguments are the link (0 mobile data, 1 Wi-Fi), the total shown, the total wanted and
    // the span (2 month, 1 day). Here the calibration becomes 500 - 300 = +200 MB.
    w->adjustIFData(0, 300 * MB, 500 * MB, 2);
    EXPECT_EQ(w->trafficUsageThisMonth(0), 500 * MB);
    record(*w, at(2023, 6, 20), 10 * MB);
    EXPECT_EQ(w->trafficUsageThisMonth(0), 510 * MB);
    w->adjustIFData(0, 510 * MB, 400 * MB, 2);
    // The second calibration adds its difference to the first: 200 + (400 - 510) = 90 MB, and 310
    // MB recorded plus 90 gives the 400 asked for.
    EXPECT_EQ(w->monthlyJustify(0, fnd::Clock::now())->valueForKey("delta_value").asInt(), 90 * MB);
    EXPECT_EQ(w->trafficUsageThisMonth(0), 400 * MB);
    w->resetMonthlyJustify();
    EXPECT_EQ(w->trafficUsageThisMonth(0), 310 * MB);
    std::vector<std::int64_t> days;
    // A month calibration leaves the day rows as recorded; days without a row do not appear in the
    // list.
    for (const auto& d : w->summariesForMonth(fnd::Clock::now())) days.push_back(wwan(d));
    EXPECT_EQ(days, (std::vector<std::int64_t>{100 * MB, 200 * MB, 10 * MB}));
    EXPECT_EQ(w->trafficUsageThisMonth(1), 0);  // Wi-Fi untouched
}

TEST_F(Totals, AMonthCalibrationCountsOnlyInTheMonthItWasMadeIn) {
    // Mobile data follows the contract day, so its month runs from 15 January up to 15 February,
    // while Wi-Fi keeps to the calendar month.
    settings.day = 15;
    setNow(at(2023, 1, 20, 10));
    auto w = worker();
    // Nothing is recorded in this test, so the totals below are the calibrations alone.
    w->adjustIFData(0, 0, 100 * MB, 2);
    w->adjustIFData(1, 0, 7 * MB, 2);
    struct Case {
        fnd::Date now;
        std::int64_t mobile, wifi;
    } cases[] = {
        {at(2023, 1, 31, 23, 59), 100 * MB, 7 * MB},
        {at(2023, 2, 1), 100 * MB, 0},  // the calendar month of Wi-Fi is over
        {at(2023, 2, 14, 23, 59), 100 * MB, 0},
        {at(2023, 2, 15), 0, 0},  // the billing month of mobile data is over
    };
    for (const Case& c : cases) {
        setNow(c.now);
        EXPECT_EQ(w->trafficUsageThisMonth(0), c.mobile) << c.now.unixTime();
        EXPECT_EQ(w->trafficUsageThisMonth(1), c.wifi) << c.now.unixTime();
    }
}

TEST_F(Totals, DayCalibrationsKeepTheirDeltaAsTheDayGoesOn) {
    setNow(at(2023, 6, 20, 12));
    auto w = worker();
    record(*w, at(2023, 6, 19), 100 * MB);
    record(*w, at(2023, 6, 20), 50 * MB);
    w->adjustIFData(0, 50 * MB, 20 * MB, 1);
    EXPECT_EQ(w->trafficUsageToday(0), 20 * MB);
    // The month adds up calibrated days: 100 MB of the 19th plus 20 MB, not 50, of the 20th.
    EXPECT_EQ(w->trafficUsageThisMonth(0), 120 * MB);
    record(*w, at(2023, 6, 20), 5 * MB);
    // The delta of 20 - 50 = -30 MB stays while the day grows: 55 - 30 = 25.
    EXPECT_EQ(w->trafficUsageToday(0), 25 * MB);
    w->adjustIFData(0, 25 * MB, 30 * MB, 1);  // builds on the first: delta -30 + 5
    EXPECT_EQ(w->trafficUsageToday(0), 30 * MB);

    // An imported day replaces whatever calibration the day had.
    w->setWWANUsage(7 * MB, 3 * MB, at(2023, 6, 20, 8));
    ASSERT_TRUE(w->save());
    auto today = w->summariesForDay(at(2023, 6, 20));  // hours: none recorded
    EXPECT_TRUE(today.empty());
    auto day = w->sumEntityNamed(ifdata::kSumDaily, at(2023, 6, 20));
    // The import at 08:00 lands on the row dated midnight and gives it a calibration for both
    // links, with from_value -1 and the imported amount as the delta.
    for (const char* link : {"justify_wwan", "justify_wifi"}) {
        auto j = day->relatedObject(link);
        ASSERT_TRUE(j) << link;
        EXPECT_EQ(j->valueForKey("from_value").asInt(), -1) << link;
        EXPECT_EQ(j->valueForKey("delta_value").asInt(), std::string(link) == "justify_wwan" ? 7 * MB : 3 * MB);
    }
    EXPECT_EQ(w->trafficUsageToday(1), 3 * MB);
}

// Today is every day row in today's range: after a flight east on the same date the day that
// began at Berlin's midnight and the one that began at Shanghai's both count.
TEST_F(Totals, TodayAddsEveryDayRowOfToday) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::int64_t>> rows;  // the zone a row's day began in, its bytes
        std::int64_t today;
    } cases[] = {
        {"no row", {}, 0},
        {"one row", {{"Asia/Shanghai", 15 * MB}}, 15 * MB},
        {"a day begun in Berlin, then in Shanghai", {{"Europe/Berlin", 5 * MB}, {"Asia/Shanghai", 10 * MB}}, 15 * MB},
    };
    const std::string home = fnd::Sandbox::root();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a sandbox root of its own, so that the rows of one do not count in the
        // next. The folder name is the index of the case, which works because c refers to the
        // array element itself.
        fnd::Sandbox::setRoot(home + "/" + std::to_string(&c - cases));
        auto w = worker();
        for (const auto& [where, bytes] : c.rows) {
            const fnd::TimeZone there = *fnd::TimeZone::named(where);
            // The default zone changes before the row is booked, so that the day begins at that
            // zone's midnight. Berlin's is 22:00 UTC on the 19th, or 06:00 on the 20th in
            // Shanghai, so both rows fall within Shanghai's 20 June and 5 + 10 MB count.
            fnd::TimeZone::setDefaultTimeZone(there);
            fnd::DateComponents halfPastMidnight;
            halfPastMidnight.year = 2023, halfPastMidnight.month = 6, halfPastMidnight.day = 20, halfPastMidnight.minute = 30;
            setNow(fnd::Calendar(there).dateFromComponents(halfPastMidnight));
            record(*w, fnd::Clock::now(), bytes);
        }
        // Today is asked for in the test's home zone, whichever zone the last row was booked in.
        fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named(zone));
        setNow(at(2023, 6, 20, 17, 30));
        EXPECT_EQ(w->trafficUsageToday(0), c.today);
    }
}

TEST_F(Totals, DuplicateSumsOfADateAreMergedWhenRead) {
    setNow(at(2023, 6, 20, 12));
    auto w = worker();
    std::vector<IFDataCalc::Row> copies;
    for (int i = 0; i < 3; ++i) {
        // Inserting directly goes round sumEntityNamed, which is how three rows can share one
        // date.
        copies.push_back(w->insertNewObject(ifdata::kSumDaily));
        copies[i]->setValue(at(2023, 6, 20), "date");
        copies[i]->setValue(10 * (i + 1), "wwan_in");
        copies[i]->setValue(i + 1, "wifi_out");
    }
    // The flag is set on one copy only, and the merged row must still carry it.
    copies[1]->setValue(true, "has_wifi_location");
    auto older = w->insertNewSequencedObject(ifdata::kJustifyDailyWWAN);
    auto newer = w->insertNewSequencedObject(ifdata::kJustifyDailyWWAN);
    newer->setValue(-5, "delta_value");
    // The newer calibration is linked first, so the order of linking cannot be what makes it win.
    copies[2]->setRelatedObject(newer, "justify_wwan");
    copies[0]->setRelatedObject(older, "justify_wwan");
    ASSERT_TRUE(w->save());

    auto rows = w->entities(ifdata::kSumDaily, at(2023, 6, 20), at(2023, 6, 21));
    ASSERT_EQ(rows.size(), 1u);
    // Counts of the copies are added: 10 + 20 + 30 = 60 here and 1 + 2 + 3 = 6 for wifi_out.
    EXPECT_EQ(rows[0]->valueForKey("wwan_in").asInt(), 60);
    EXPECT_EQ(rows[0]->valueForKey("wifi_out").asInt(), 6);
    EXPECT_TRUE(rows[0]->valueForKey("has_wifi_location").asBool());
    EXPECT_EQ(wwan(rows[0]), 55);  // the newest calibration wins
    ASSERT_TRUE(w->save());
    EXPECT_EQ(saved(ifdata::kSumDaily).size(), 1u);
}

// Three located samples of an hour: the first counts only its share inside the hour, the second
// lies 60 m from it and joins it, the third 300 m away makes a place of its own.
TEST_F(Totals, PlacesWithinAHundredMetresMerge) {
    bootAtDate(at(2023, 6, 1, 6));
    setCounters("ww0", 1000, 0);
    auto w = worker();
    // Counters are running totals, so the bytes of a sample are the difference from the sample
    // before. Counter and clock must both be set before the recording reads them.
    auto sample = [&](fnd::Date when, std::uint64_t counter, const dev::Location* where) {
        setCounters("ww0", counter, 0);
        setNow(when);
        w->recordTrafficAtCurrentLocation(where, false);
    };
    // A degree of latitude is about 111 km, so 0.00054 is near 60 m and 0.0027 near 300 m. The two
    // checks below confirm this before the merging relies on it.
    const dev::Location a(31.2304, 121.4737), b(31.2304 + 0.00054, 121.4737), c(31.2304 + 0.0027, 121.4737);
    ASSERT_NEAR(a.distanceFromLocation(b), 60, 1);
    ASSERT_NEAR(a.distanceFromLocation(c), 300, 2);
    // This sample has no place; it sets the counter and the time from which the next one is
    // measured.
    sample(at(2023, 6, 1, 8, 30), 1000, nullptr);
    sample(at(2023, 6, 1, 9, 10), 5000, &a);   // 4000 bytes over 40 minutes, 10 of them in the hour
    sample(at(2023, 6, 1, 9, 30), 7000, &b);   // 2000
    sample(at(2023, 6, 1, 9, 50), 10000, &c);  // 3000
    sample(at(2023, 6, 1, 12, 10), 10100, &c);  // its interval reaches into 11:00, which has no sample

    auto places = w->locationSummariesForHour(at(2023, 6, 1, 9, 20), 0);
    ASSERT_EQ(places.size(), 2u);
    // The first sample brings 4000 * 10 / 40 = 1000 bytes into the hour, and the second joins it
    // with its 2000. The merged place keeps the coordinates of the first.
    EXPECT_EQ(places[0].bytes, 1000 + 2000);
    EXPECT_DOUBLE_EQ(places[0].latitude, a.coordinate().latitude);
    EXPECT_EQ(places[1].bytes, 3000);
    EXPECT_DOUBLE_EQ(places[1].latitude, c.coordinate().latitude);
    EXPECT_TRUE(w->locationSummariesForHour(at(2023, 6, 1, 11), 0).empty());
    EXPECT_TRUE(w->locationSummariesForHour(at(2023, 6, 1, 9), 1).empty());  // no Wi-Fi bytes

    w->clearLocationPrivacy();
    // No save follows the clearing here, so it must have reached the store by itself for a fresh
    // context to see it.
    EXPECT_TRUE(saved(ifdata::kHistoryPrimary, store::Predicate::format("latitude != nil")).empty());
    for (const char* entity : {ifdata::kSumDaily, ifdata::kSumHourly})
        EXPECT_TRUE(saved(entity, store::Predicate::format("has_wwan_location == YES OR has_wifi_location == YES")).empty());
}

TEST_F(Totals, ADamagedStoreIsMovedAsideAndTheStoreStartsAnew) {
    const std::string path = IFDataStorage::storePath();
    const std::string garbage = "this is no database, only some bytes of a damaged file";
    ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string_view(garbage)));
    // With IFData1 already taken, the damaged file has to go to the next number, and the older
    // file must keep its content.
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::Sandbox::library() + "/IFData1.sqlite", std::string_view("older")));
    setNow(at(2023, 6, 20, 12));
    auto w = worker();
    ASSERT_TRUE(w->boot());
    setCounters("ww0", 1000, 0);
    w->recordTrafficAtCurrentLocation(nullptr, false);
    EXPECT_EQ(saved(ifdata::kHistoryPrimary).size(), 1u);
    EXPECT_EQ(fnd::FileManager::readText(fnd::Sandbox::library() + "/IFData2.sqlite").value_or(""), garbage);
    EXPECT_EQ(fnd::FileManager::readText(fnd::Sandbox::library() + "/IFData1.sqlite").value_or(""), "older");
}

// The sqlite3 shell reads the store file as it is (an absent count is 0): the billing month's
// daily rows add up to the engine's month without its calibration.
TEST_F(Totals, Sqlite3SumsTheMonthsDailyRowsToTheUncalibratedMonth) {
    settings.day = 15;
    setNow(at(2023, 6, 20, 12));
    auto w = worker();
    record(*w, at(2023, 6, 14), 1 * MB);  // the billing month before
    record(*w, at(2023, 6, 15), 2 * MB);
    record(*w, at(2023, 6, 20), 3 * MB);
    w->adjustIFData(0, 5 * MB, 9 * MB, 2);
    const fnd::Date start = at(2023, 6, 15), end = at(2023, 7, 15);
    char sql[512];
    // ZDATE is compared as seconds since the reference date. The range includes 15 June and
    // excludes 15 July, so the row of the 14th stays out and 2 + 3 = 5 MB remain.
    std::snprintf(sql, sizeof sql,
                  "SELECT SUM(IFNULL(ZWWAN_IN, 0) + IFNULL(ZWWAN_OUT, 0)) FROM ZIF_DATA WHERE Z_ENT = (SELECT Z_ENT FROM Z_ENTITIES "
                  "WHERE Z_NAME = 'SUM_DAILY') AND ZDATE >= %.3f AND ZDATE < %.3f;",
                  start.secondsSinceReference, end.secondsSinceReference);
    // The SQL stands in double quotes because it holds single quotes of its own.
    std::string command = "sqlite3 -readonly '" + IFDataStorage::storePath() + "' \"" + sql + "\"";
    const std::string out = shell::output(command);
    // Output is checked before std::stoll, which throws on an empty string.
    ASSERT_FALSE(out.empty()) << "the sqlite3 shell is needed (scripts/install-deps)";
    std::int64_t month = w->trafficUsageThisMonth(0);
    EXPECT_EQ(month, 9 * MB);
    // The calibration is 9 - 5 = +4 MB; taking it off the engine's 9 MB must give the 5 MB that
    // the shell adds up.
    EXPECT_EQ(std::stoll(out), month - w->monthlyJustify(0, fnd::Clock::now())->valueForKey("delta_value").asInt());
    EXPECT_EQ(std::stoll(out), 5 * MB);
}
