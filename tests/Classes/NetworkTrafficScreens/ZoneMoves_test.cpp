// The month history and the day detail after the phone moved to another zone: each date of the
// zone shown once, with the bytes the date holds there, and each of its wall-clock hours with the
// bytes of the moments that hour holds, as the zone rules of date/tz give them.
#include <gtest/gtest.h>

#include <date/tz.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/NetworkTraffic/ZoneDays.h"
#include "Foundation/Calendar.h"
#include "NetworkTraffic/DataMgr.h"
#include "NetworkTraffic/IFDataBase.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTrafficScreens/DailyDetailViewController.h"
#include "NetworkTrafficScreens/DataUsageHistoryCell.h"
#include "NetworkTrafficScreens/DataUsageHistoryViewController.h"
#include "Store/ManagedObject.h"
#include "TrafficScreen.h"
#include "UI/Label.h"

namespace {

using namespace zonedays;

class ZoneMoves : public TrafficScreenTest {
protected:
    // Takes a sample at that moment with the mobile counters grown by `bytes`.
    void sample(long long unix, std::int64_t bytes) {
        counted += std::uint64_t(bytes);
        setNow(fnd::Date::fromUnix(double(unix)));
        setCounters("ww0", counted, 0);
        worker()->recordTrafficAtCurrentLocation(nullptr, false);
    }
    static void moveTo(const std::string& zone) {
        const fnd::TimeZone z = *fnd::TimeZone::named(zone);
        fnd::TimeZone::setSystemTimeZone(z);
        fnd::TimeZone::setDefaultTimeZone(z);
    }
    // The rows of the day detail as the screen shows them: the time span and the amount.
    std::vector<std::string> detailRows(DailyDetailViewController& d) {
        std::vector<std::string> rows;
        for (int r = 0; r < d.numberOfRowsInSection(d.hourlyUsageTableView(), 0); ++r) {
            auto cell = d.cellForRowAtIndexPath(d.hourlyUsageTableView(), ui::IndexPath::indexPathForRow(r, 0));
            std::vector<std::string> texts;
            for (auto& v : cell->contentView().subviews())
                if (auto* l = dynamic_cast<ui::Label*>(v.get()); l && !l->text().empty()) texts.push_back(l->text());
            std::string row;
            for (const std::string& t : texts) row += (row.empty() ? "" : " ") + t;
            rows.push_back(row);
        }
        return rows;
    }
    std::uint64_t counted = 1000;
};

// Each case: hourly samples in the first zone on its wall-clock hours up to the move, then
// samples every 20 minutes in the second zone; the screens are read at the last one. The cases
// run in order of time, each in a month of its own.
TEST_F(ZoneMoves, EachDateOnceWithTheBytesItsZoneGivesItAndItsHoursLikewise) {
    struct Case {
        const char* from;
        const char* to;
        const char* start;  // the first sample, UTC, on a wall-clock hour of `from`
        int hoursBefore;    // hourly samples in `from` after the first one; the last is the move
        int samplesAfter;   // samples every 20 minutes in `to`
    } cases[] = {
        // Back across midnight (Tokyo's 12:00 is New York's 22:00 the day before), and on across
        // New York's spring-forward change at 07:00Z.
        {"Asia/Tokyo", "America/New_York", "2023-03-11T03:00:00", 24, 36},
        {"America/New_York", "Europe/Berlin", "2024-03-13T16:00:00", 18, 15},
        // New York's hours are half hours apart from Kolkata's.
        {"America/New_York", "Asia/Kolkata", "2024-04-15T20:00:00", 18, 9},
        // A quarter-hour zone east of UTC after one west of it.
        {"America/Los_Angeles", "Asia/Kathmandu", "2024-05-19T12:00:00", 18, 18},
        // Santiago's clock springs from 00:00 to 01:00 at 04:00Z, after hours of Kolkata's.
        {"Asia/Kolkata", "America/Santiago", "2024-09-07T03:30:00", 19, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        std::istringstream in(c.start);
        date::sys_seconds start;
        in >> date::parse("%Y-%m-%dT%H:%M:%S", start);
        ASSERT_FALSE(in.fail());
        long long t = start.time_since_epoch().count();

        // A first sample that carries nothing, so that no case spreads bytes back into the one before.
        moveTo(c.from);
        std::vector<Sample> samples{{t, 0}};
        sample(t, 0);
        for (int i = 1; i <= c.hoursBefore; ++i) {
            // Each hour's bytes, some hours none.
            const std::int64_t bytes = i % 5 == 3 ? 0 : std::int64_t((i * 37 % 23 + 1) * 187'331);
            t += 3600;
            samples.push_back({t, bytes});
            sample(t, bytes);
        }
        moveTo(c.to);
        for (int i = 1; i <= c.samplesAfter; ++i) {
            const std::int64_t bytes = std::int64_t((i * 53 % 17 + 2) * 91'127);
            t += 1200;
            samples.push_back({t, bytes});
            sample(t, bytes);
        }
        const ZoneView expected = viewIn(c.to, samples);
        const date::local_days today =
            date::floor<date::days>(date::zoned_seconds(c.to, date::sys_seconds(Seconds(t))).get_local_time());
        const date::year_month_day ymd(today);

        // The month history: one row per date, each with its bytes.
        auto history = std::make_shared<DataUsageHistoryViewController>();
        history->setDataType(0);
        push(history);
        std::map<int, std::string> shown, wanted;
        std::set<int> seen;
        for (const DataMgr::DayRow& row : history->dataUsageHistoryArray()) {
            EXPECT_TRUE(seen.insert(row.day).second) << "day " << row.day << " listed twice";
            if (row.usage != 0) shown[row.day] = megabytes(double(row.usage));
        }
        for (const auto& [day, bytes] : expected.days) {
            const date::year_month_day d(day);
            if (d.year() == ymd.year() && d.month() == ymd.month() && bytes >= 0.5)
                wanted[int(unsigned(d.day()))] = megabytes(bytes);
        }
        EXPECT_EQ(shown, wanted);
        // The table shows the rows with the same figures, newest first.
        auto& table = history->dataUsageHistoryTableView();
        const int rows = table.numberOfRowsInSection(0);
        for (int r = 0; r < rows; ++r) {
            auto cell = std::dynamic_pointer_cast<DataUsageHistoryCell>(
                history->cellForRowAtIndexPath(table, ui::IndexPath::indexPathForRow(r, 0)));
            ASSERT_TRUE(cell);
            const int day = std::stoi(cell->dateDayLabel->text());
            if (wanted.count(day)) {
                EXPECT_EQ(cell->usageLabel->text() + " " + cell->unitLabel->text(), wanted[day]);
            }
        }
        driver.back();

        // Today's day detail, made as the traffic test screen makes it.
        IFDataMgr& recorder = IFDataMgr::sharedObject();
        auto detail = std::make_shared<DailyDetailViewController>();
        detail->showDate = fnd::Date::fromUnix(double(t));
        for (auto& hour : recorder.summariesForDay(detail->showDate))
            detail->dataArray.push_back({IFDataBase::dateOf(hour), IFDataBase::wwanTraffic(hour), IFDataBase::wifiTraffic(hour)});
        detail->dayUsage = recorder.trafficUsageToday(0);
        push(detail);
        std::vector<std::string> hours;
        for (const ZoneView::Stretch& s : expected.hours.at(today))
            if (s.bytes >= 0.5) hours.push_back(s.label + " " + megabytes(s.bytes));
        std::vector<std::string> listed = detailRows(*detail);
        std::erase_if(listed, [](const std::string& r) { return r.ends_with(" 0.00 MB"); });
        EXPECT_EQ(listed, hours);
        EXPECT_EQ(detail->dayUsageLabel().text() + " " + detail->dayUsageUnitLabel().text(), megabytes(expected.days.at(today)));
        driver.back();
    }
}

// Day calibrations, and a day taken over from the earlier monitor, go with the date most of their
// day lies on in the zone shown, and two days of one date each keep their own calibration.
TEST_F(ZoneMoves, CalibrationsAndTakenOverDaysKeepTheirDatesAndCountOnce) {
    moveTo("America/New_York");
    auto nyMidnight = [](int day) {
        fnd::DateComponents c;
        c.year = 2024, c.month = 3, c.day = day;
        return fnd::Calendar(*fnd::TimeZone::named("America/New_York")).dateFromComponents(c);
    };
    long long t = 1710345600;  // 2024-03-13T16:00:00Z, New York's noon
    setNow(fnd::Date::fromUnix(double(t)));
    {
        auto w = worker();
        w->setWWANUsage(5 * MB, 0, nyMidnight(10));  // the earlier monitor's March 10th
        ASSERT_TRUE(w->save());
    }
    std::vector<Sample> samples{{t, 0}};
    sample(t, 0);
    auto calibrate = [&](std::int64_t delta) { worker()->adjustIFData(0, 0, delta, 1); };
    for (int i = 1; i <= 18; ++i) {
        const std::int64_t bytes = (i % 7 + 1) * 311'017;
        t += 3600;
        samples.push_back({t, bytes});
        sample(t, bytes);
        if (i == 6) calibrate(3 * MB);   // New York's March 13th, at 18:00
        if (i == 14) calibrate(2 * MB);  // New York's March 14th, at 02:00
    }
    moveTo("Europe/Berlin");  // at 11:00 on March 14th
    for (int i = 1; i <= 15; ++i) {
        const std::int64_t bytes = (i % 4 + 1) * 207'113;
        t += 1200;
        samples.push_back({t, bytes});
        sample(t, bytes);
        if (i == 6) calibrate(-1 * MB);  // Berlin's March 14th
    }
    const ZoneView berlin = viewIn("Europe/Berlin", samples);
    auto recorded = [&](int day) { return berlin.days.at(date::local_days(date::year(2024) / 3 / day)); };

    auto history = std::make_shared<DataUsageHistoryViewController>();
    history->setDataType(0);
    push(history);
    std::map<int, DataMgr::DayRow> rows;
    for (const DataMgr::DayRow& row : history->dataUsageHistoryArray())
        EXPECT_TRUE(rows.emplace(row.day, row).second) << "day " << row.day << " listed twice";
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[10].usage, 5 * MB);
    EXPECT_EQ(rows[11].usage, 0);
    EXPECT_NEAR(double(rows[13].usage), recorded(13) + 3 * MB, 2);
    EXPECT_EQ(rows[13].justifyWWAN, 3 * MB);
    EXPECT_NEAR(double(rows[14].usage), recorded(14) + 1 * MB, 2);
    EXPECT_EQ(rows[14].justifyWWAN, 1 * MB);
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    EXPECT_NEAR(double(recorder.trafficUsageToday(0)), recorded(14) + 1 * MB, 2);
    EXPECT_NEAR(double(recorder.trafficUsageThisMonth(0)), recorded(13) + recorded(14) + 10 * MB - 1 * MB, 4);
}

}  // namespace
