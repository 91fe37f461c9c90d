// The traffic screens' data: month chart points, day rows, months with data, display numbers,
// quota reminders, and the earlier monitor's day usage file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppShell/Configuration.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/PropertyList.h"
#include "NetworkTraffic/DataMgr.h"
#include "RecorderFixture.h"
#include "support/Shell.h"
#include "tools/traffic/LegacyTrafficFolder.h"

namespace {

// Drives DataMgr's static functions through the recorder fixture and checks what the traffic
// screens would show for it. Most tests pin the clock with setNow, store usage through recordDay
// or useThisMonth, and then compare the figures DataMgr derives from the recorder with worked
// numbers. The reminder tests also look at the notification registry and at the dates kept in
// Configuration, state that carries over from step to step, so the order of their steps matters.
// The later tests feed usage files of the earlier monitor to the reader and to migrateToIFData,
// and read the outcome back as day rows. The last one runs once for each of two time zones.
class Screens : public RecorderTest {
protected:
    // Unless a test moves the clock, today is 10 June 2023 at noon; the ranges that end at 10 and
    // the ten June rows of the migration test follow from it.
    void SetUp() override {
        RecorderTest::SetUp();
        setNow(at(2023, 6, 10, 12));
    }
    // Keeps only the x values, the day numbers, so that a test can compare the extent of a chart
    // apart from its heights.
    static std::vector<int> days(const std::vector<DataMgr::PlotPoint>& points) {
        std::vector<int> out;
        for (const auto& p : points) out.push_back(p.x);
        return out;
    }
    // Both ends are included: range(0, 10) holds eleven numbers. Charts are compared from 0
    // because their points begin one place before day 1.
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int d = from; d <= to; ++d) out.push_back(d);
        return out;
    }
    // Reminders with this text scheduled so far, pending or delivered.
    static std::size_t posted(const std::string& body) {
        // A reminder moves from the scheduled list to the delivered one when the clock passes its
        // time, so counting just one of them would lose reminders between steps.
        auto all = fnd::LocalNotificationRegistry::scheduled();
        auto done = fnd::LocalNotificationRegistry::delivered();
        all.insert(all.end(), done.begin(), done.end());
        return std::size_t(std::count_if(all.begin(), all.end(), [&](const auto& n) { return n.alertBody == body; }));
    }
};

// posted() compares whole alert bodies, so these texts must equal the app's character for
// character. The first says that usage has passed the warning level, the second that the plan is
// used up, the third that more than 30 M are left near the month's end.
constexpr const char* kOverWarning = "桑心昂，本月套餐流量已超过预警流量，稍加控制，让流量不再飞！";
constexpr const char* kUsedUp = "悲剧了，本月套餐流量没了，为了禁止一场悲惨的话费“打劫”案，禁用吧！";
constexpr const char* kEnough = "截止本月底，流量还剩余30M以上，Vanix提醒您趁这几天尽情挥霍吧，不要等浪费了才追悔莫及！";

}  // namespace

TEST_F(Screens, ChartPointsRunToTodayInTheCurrentMonthAndToTheLastDayInAPastOne) {
    EXPECT_TRUE(DataMgr::changeToPlotDataSource(0, 5, 2023).empty());  // a past month without sums
    // Unlike a past month, the current one gets its points even with nothing recorded.
    EXPECT_EQ(days(DataMgr::changeToPlotDataSource(0, 6, 2023)), range(0, 10));

    recordDay(at(2023, 4, 3), 5 * MB, 1 * MB);
    recordDay(at(2023, 4, 29), MB / 2);  // the day before April's last
    auto april = DataMgr::changeToPlotDataSource(0, 4, 2023);
    // An assertion rather than an expectation, since the lines below index into the points. Day 0
    // is present, so april[3] is the 3rd itself, with no shift by one.
    ASSERT_EQ(days(april), range(0, 30));
    EXPECT_EQ(april[3].y, 5.0);
    EXPECT_EQ(april[29].y, 0.5);
    EXPECT_EQ(april[30].y, 0.0);
    EXPECT_EQ(DataMgr::changeToPlotDataSource(1, 4, 2023)[3].y, 1.0);  // Wi-Fi

    // Heights are in megabytes with their fraction: 3 * MB / 2 bytes must read as 1.5, not 1 or 2.
    recordDay(at(2023, 6, 4), 3 * MB / 2);
    auto june = DataMgr::changeToPlotDataSource(0, 6, 2023);
    ASSERT_EQ(days(june), range(0, 10));
    EXPECT_EQ(june[4].y, 1.5);
    // Today is the last point, so usage recorded today has to show up in back().
    recordDay(at(2023, 6, 10), MB);
    EXPECT_EQ(DataMgr::changeToPlotDataSource(0, 6, 2023).back().y, 1.0);
}

TEST_F(Screens, MonthsWithDataLookSixMonthsBackAcrossTheYear) {
    setNow(at(2024, 1, 20, 12));
    EXPECT_EQ(DataMgr::dataExist(1, 2024, 0), 0);
    recordDay(at(2024, 1, 5), MB);
    EXPECT_EQ(DataMgr::dataExist(1, 2024, 0), 0);  // data in the month itself reads like none
    recordDay(at(2023, 7, 5), MB);                 // seven months back: not looked at
    EXPECT_EQ(DataMgr::dataExist(1, 2024, 0), 0);
    recordDay(at(2023, 10, 31), MB);
    // The result is a distance in months: from January 2024 three back is October 2023. Since 0
    // stands for nothing found, callers can't take it for the month asked about.
    EXPECT_EQ(DataMgr::dataExist(1, 2024, 0), 3);
    recordDay(at(2023, 8, 1), MB);
    // October still has data, yet the answer is 5, August: with 1 as the last argument the
    // farthest month with data counts, not the nearest one.
    EXPECT_EQ(DataMgr::dataExist(1, 2024, 1), 5);
}

TEST_F(Screens, DayRowsFillAPastMonthAndEndWithTheLastSumInTheCurrentOne) {
    recordDay(at(2023, 4, 3), 5 * MB, 7);
    recordDay(at(2023, 4, 29), 2 * MB);
    // The calibration adds to what was recorded: 5 MB plus 3 MB give the 8 MB expected for the 3rd
    // below, while justifyWWAN keeps the 3 MB on their own.
    recorder().setWWANUsage(3 * MB, 0, at(2023, 4, 3));  // a day calibration on the 3rd
    ASSERT_TRUE(recorder().save());
    auto sums = recorder().summariesForMonth(at(2023, 4, 15));
    auto rows = DataMgr::addZeroToDaysHaveNoData(sums, at(2023, 4, 15), 0);
    // Only two April days have sums; the other 28 rows are filled in. Rows start at day 1, so day
    // d is at index d - 1, unlike the chart points.
    ASSERT_EQ(rows.size(), 30u);
    for (int d = 1; d <= 30; ++d) {
        EXPECT_EQ(rows[d - 1].day, d);
        EXPECT_EQ(rows[d - 1].month, 4);
        EXPECT_EQ(rows[d - 1].date, at(2023, 4, d));
    }
    EXPECT_EQ(rows[2].usage, 8 * MB);
    EXPECT_EQ(rows[2].justifyWWAN, 3 * MB);
    EXPECT_EQ(rows[2].justifyFromValueWWAN, -1);
    EXPECT_EQ(rows[2].justifyDate, fnd::Clock::now());
    EXPECT_EQ(rows[1].usage, 0);
    // A filled-in row carries no calibration date, which tells it from a calibrated day.
    EXPECT_FALSE(rows[1].justifyDate);
    // The last argument picks the network, 0 for mobile and 1 for Wi-Fi, where the 3rd has its 7
    // bytes. Another value such as 5 gives no rows at all.
    EXPECT_EQ(DataMgr::addZeroToDaysHaveNoData(sums, at(2023, 4, 15), 1)[2].usage, 7);
    EXPECT_EQ(DataMgr::addZeroToDaysHaveNoData(sums, at(2023, 4, 15), 1)[2].justifyFromValueWIFI, -1);
    EXPECT_TRUE(DataMgr::addZeroToDaysHaveNoData(sums, at(2023, 4, 15), 5).empty());
    // Without a single sum nothing is filled in: the result is empty, not thirty rows of zero.
    EXPECT_TRUE(DataMgr::addZeroToDaysHaveNoData({}, at(2023, 4, 15), 0).empty());

    recordDay(at(2023, 6, 4), MB);
    auto june = DataMgr::addZeroToDaysHaveNoData(recorder().summariesForMonth(fnd::Clock::now()), fnd::Clock::now(), 0);
    // Today is the 10th, but the rows stop at the 4th, the last day with a sum. The chart for the
    // same month would run on to the 10th.
    ASSERT_EQ(june.size(), 4u);
    EXPECT_EQ(june.back().usage, MB);
}

TEST_F(Screens, NumbersSplitAtTheDecimalPointAfterRoundingToHundredths) {
    // Rounding happens twice, first to hundredths and then to the decimals asked for. So 0.649
    // becomes 0.65 and then 0.7, where rounding once would give 0.6, and 1234.5678 becomes 1234.57
    // and is padded to ".570". Asking for 0 decimals still yields ".0", and the sign stays with
    // the integer part.
    struct Case {
        double value;
        int decimals;
        const char* integer;
        const char* decimal;
    } cases[] = {
        {2, 1, "2", ".0"},   {2, 0, "2", ".0"},        {0.649, 1, "0", ".7"},
        {12.344, 2, "12", ".34"}, {1234.5678, 3, "1234", ".570"}, {-3.26, 1, "-3", ".3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataMgr::getIntegerPart(c.value, c.decimals), c.integer) << c.value << " " << c.decimals;
        EXPECT_EQ(DataMgr::getDecimalPart(c.value, c.decimals), c.decimal) << c.value << " " << c.decimals;
    }
    EXPECT_TRUE(DataMgr::isIntegerWithfloatValue(3.0f));
    EXPECT_TRUE(DataMgr::isIntegerWithfloatValue(-2.0f));
    EXPECT_FALSE(DataMgr::isIntegerWithfloatValue(3.5f));
}

TEST_F(Screens, WithoutAPlanTheQuotaRemindersAreCancelledAndForgotten) {
    // On this day the tip would be due if there were a plan, so its absence at the end comes from
    // the missing plan and not from the date.
    setNow(at(2023, 7, 29, 12));  // the tip's day, with everything left
    LocalNotificationSchedule::showLocalnotificationWhenOverWarningStep(true, "earlier");
    Configuration::setObject(fnd::Clock::now(), "KeyDateShowWarningWithLowTraffic");
    Configuration::setObject(fnd::Clock::now(), "kDateShowWarningWithNoTraffic");
    EXPECT_FALSE(DataMgr::checkPushLocalNotification());
    EXPECT_FALSE(LocalNotificationSchedule::isHaveLocalNotificationType("local_over_yujingzhi"));
    EXPECT_FALSE(Configuration::hasKey("KeyDateShowWarningWithLowTraffic"));
    EXPECT_FALSE(Configuration::hasKey("kDateShowWarningWithNoTraffic"));
    EXPECT_EQ(posted(kEnough), 0u);
}

TEST_F(Screens, EachWarningLevelIsRemindedAtMostOnceAWeek) {
    recorder().setContractBytes(100 * MB);
    // daysOn counts from the step before, not from the start. Level 2 is first reminded on day 2,
    // so day 8 is still within its week and day 9, exactly seven days later, posts again.
    struct Step {
        double daysOn;
        std::int64_t used;
        bool posted;
        std::size_t overWarnings, usedUps;  // posted so far
    } steps[] = {
        {0, 95 * MB, true, 1, 0},    // level 1
        {1, 96 * MB, false, 1, 0},   // level 1 again within the week
        {1, 100 * MB, true, 1, 1},   // level 2 has a week of its own
        {6, 100 * MB, false, 1, 1},
        {1, 100 * MB, true, 1, 2},   // a week after the first level-2 reminder
    };
    // Each step builds on the dates and reminders the earlier ones left behind, so steps can't be
    // reordered or run alone.
    for (const Step& s : steps) {
        fnd::Clock::advance(s.daysOn * 86400);  // what was scheduled fires meanwhile
        useThisMonth(s.used);
        EXPECT_EQ(DataMgr::checkPushLocalNotification(), s.posted) << s.daysOn << " " << s.used;
        EXPECT_EQ(posted(kOverWarning), s.overWarnings);
        EXPECT_EQ(posted(kUsedUp), s.usedUps);
    }
    useThisMonth(10 * MB);  // level 0: the reminder goes, so does its date
    EXPECT_FALSE(DataMgr::checkPushLocalNotification());
    EXPECT_FALSE(LocalNotificationSchedule::isHaveLocalNotificationType("local_over_yujingzhi"));
    EXPECT_FALSE(Configuration::hasKey("kDateShowWarningWithNoTraffic"));

    // A stored date after now restarts its week now instead of posting.
    useThisMonth(100 * MB);
    // Taken as it stands, a date three days ahead would stretch the week's wait to ten days. The
    // key was cleared just above, so without this stored date the used-up plan would post at once.
    Configuration::setObject(fnd::Clock::now().adding(3 * 86400), "kDateShowWarningWithNoTraffic");
    EXPECT_FALSE(DataMgr::checkPushLocalNotification());
    EXPECT_EQ(Configuration::objectForKey("kDateShowWarningWithNoTraffic"), fnd::Value(fnd::Clock::now()));
}

TEST_F(Screens, TheEnoughTrafficTipComesOnceOnTheThirdLastDayWithThirtyMegabytesLeft) {
    recorder().setContractBytes(100 * MB);
    // The limit includes its edge: 70 MB used of 100 leaves exactly 30 MB and posts, a tenth of a
    // megabyte more does not. The last step goes back to February, another month, so the tip may
    // come again.
    struct Step {
        fnd::Date now;
        std::int64_t used;
        std::size_t tips;  // posted so far
    } steps[] = {
        {at(2023, 7, 28, 12), 60 * MB, 0},                     // not yet the 29th
        {at(2023, 7, 29, 12), 70 * MB + MB / 10, 0},           // 29.9 MB left
        {at(2023, 7, 29, 13), 70 * MB, 1},                     // 30 MB left
        {at(2023, 7, 29, 14), 70 * MB, 1},                     // once a month
        {at(2023, 2, 26, 12), 10 * MB, 2},                     // February: the 26th of 28
    };
    for (const Step& s : steps) {
        setNow(s.now);
        useThisMonth(s.used);
        // The result speaks for the warnings alone and stays false even in the steps where the tip
        // is posted.
        EXPECT_FALSE(DataMgr::checkPushLocalNotification());
        EXPECT_EQ(posted(kEnough), s.tips) << s.now.unixTime();
    }
}

TEST_F(Screens, LegacyDaysWithoutADateOrWithUnreadableUsageAreLeftOut) {
    // Builds one day of the file. Its log always starts with a record of 1.5, and the usage given
    // goes into a second record; std::nullopt leaves that record without the key.
    auto day = [&](std::optional<fnd::Value> usage, bool withDate = true, bool withLog = true) {
        fnd::Dictionary d;
        if (withDate) d["date"] = fnd::Value(at(2023, 6, 1));
        if (withLog) {
            fnd::Dictionary record;
            if (usage) record["usage"] = *usage;
            d["daylog"] = fnd::Value(fnd::Array{fnd::Value(fnd::Dictionary{{"usage", fnd::Value(1.5)}}), fnd::Value(record)});
        }
        return fnd::Value(d);
    };
    // A day's usages are summed as doubles and cut to whole bytes: 1.5 + 2.6 = 4.1 gives 4. A
    // missing log counts as 0 bytes and keeps the day, whereas a record that can't be read drops
    // it. 9.3e18 lies above 2^63, about 9.22e18, and so has no signed 64-bit value.
    struct Case {
        const char* what;
        fnd::Value day;
        std::optional<std::int64_t> bytes;
    } cases[] = {
        {"two records", day(fnd::Value(2.6)), 4},
        {"a negative record", day(fnd::Value(-10)), std::nullopt},  // a count of bytes is never negative
        {"no day log", day(std::nullopt, true, false), 0},
        {"no date", day(fnd::Value(2.6), false), std::nullopt},
        {"usage as text", day(fnd::Value("12")), std::nullopt},
        {"a record without usage", day(std::nullopt), std::nullopt},
        {"beyond 64 bits", day(fnd::Value(9.3e18)), std::nullopt},
        {"just within 64 bits", day(fnd::Value(9.2e18)), std::int64_t(9.2e18 + 1.5)},
        {"not a dictionary", fnd::Value("day"), std::nullopt},
    };
    for (const Case& c : cases) {
        auto xml = fnd::plist::toXml(fnd::Value(fnd::Array{c.day}));
        ASSERT_TRUE(xml) << c.what;
        auto days = DataMgr::legacyDayUsage(fnd::Data(xml->begin(), xml->end()));
        if (!c.bytes) {
            EXPECT_TRUE(days.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(days.size(), 1u) << c.what;
        EXPECT_EQ(days[0].bytes, *c.bytes) << c.what;
        EXPECT_EQ(days[0].date, at(2023, 6, 1)) << c.what;
    }
    // The last of these is a well-formed property list, but its top level is a dictionary and not
    // an array of days.
    for (std::string bytes : {std::string("garbage"), std::string(), *fnd::plist::toXml(fnd::Value(fnd::Dictionary{}))})
        EXPECT_TRUE(DataMgr::legacyDayUsage(fnd::Data(bytes.begin(), bytes.end())).empty());
}

TEST_F(Screens, TheDayUsageFileBecomesDayTotalsOfTheRecorder) {
    // Three days ending today, each of four records of half a megabyte, make 2 MB for 8, 9 and 10
    // June. The file goes to the sandbox library, where the migration finds it.
    LegacyTrafficFolderOptions o;
    o.library = fnd::Sandbox::library();
    o.days = 3;
    o.recordsPerDay = 4;
    o.bytesPerRecord = MB / 2;
    o.lastDay = fnd::Clock::now();
    o.zone = *fnd::TimeZone::named(zone);
    std::string error;
    ASSERT_TRUE(writeLegacyTrafficFolder(o, &error)) << error;
    recordDay(at(2023, 6, 9), 5 * MB);  // the old figure adds to what a day recorded already
    DataMgr::migrateToIFData();
    std::vector<std::int64_t> june;
    for (const auto& row : DataMgr::addZeroToDaysHaveNoData(recorder().summariesForMonth(fnd::Clock::now()), fnd::Clock::now(), 0))
        june.push_back(row.usage);
    // Days 1 to 7 are filled-in zeros, and the 9th holds 5 MB + 2 MB = 7 MB.
    EXPECT_EQ(june, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 0, 2 * MB, 7 * MB, 2 * MB}));
}

namespace {
// The earlier monitor's binary usage file in a zone west and one east of UTC.
class LegacyDates : public Screens, public testing::WithParamInterface<const char*> {
protected:
    // Set in the constructor because googletest calls SetUp only afterwards, so the zone is in
    // place before any fixture set-up runs.
    LegacyDates() { zone = GetParam(); }
};
}  // namespace

// Days of a binary usage file as Python's plistlib writes them, each dated at its midnight in the
// device's zone, as the earlier monitor dated them: days after 2069-01-19T03:14:07Z and before
// 1932-12-13T20:45:52Z (beyond 32-bit seconds) keep their dates, read field by field as plistlib
// reads them and, in the XML form plistutil writes of them, as the XML reader reads them. Dates
// that are none (NaN and infinities, which plistlib refuses, and times no calendar year of four
// digits holds) leave only their own days out. The migration puts each day on its date.
TEST_P(LegacyDates, DaysBeyondThirtyTwoBitSecondsKeepTheirDatesAndDatesThatAreNoneLeaveTheirDaysOut) {
    const std::string dir = fnd::Sandbox::tmp(), script = fnd::path::join(dir, "dates.py");
    ASSERT_TRUE(fnd::FileManager::writeFile(script, std::string_view(R"(import datetime, math, plistlib, struct, sys, zoneinfo
zone, utc, epoch = zoneinfo.ZoneInfo(sys.argv[2]), datetime.timezone.utc, datetime.datetime(2001, 1, 1)
def midnight(y, m, d):
    return datetime.datetime(y, m, d, tzinfo=zone).astimezone(utc).replace(tzinfo=None)
dates = [midnight(2070, 3, 1), midnight(1930, 7, 4), midnight(2024, 3, 14), midnight(2100, 2, 28)]
not_dates = [math.nan, math.inf, -math.inf, 1e13, -1e13, 252423993600.0]
# Stand-ins plistlib writes, put back as the doubles it will not write.
stand_ins = [epoch + datetime.timedelta(seconds=i + 1) for i in range(len(not_dates))]
days = [{"date": d, "daylog": [{"usage": 1000 * (i + 1)}]} for i, d in enumerate(dates + stand_ins)]
clean = plistlib.dumps(days[:len(dates)], fmt=plistlib.FMT_BINARY)
data = plistlib.dumps(days, fmt=plistlib.FMT_BINARY)
for i, v in enumerate(not_dates):
    old = b"\x33" + struct.pack(">d", float(i + 1))
    assert data.count(old) == 1
    data = data.replace(old, b"\x33" + struct.pack(">d", v))
open(sys.argv[1] + "/usage.bin", "wb").write(data)
open(sys.argv[1] + "/clean.bin", "wb").write(clean)
try:
    plistlib.loads(data)
    print("read")
except (ValueError, OverflowError):
    print("refused")
for d in plistlib.loads(clean):
    print(round((d["date"] - epoch).total_seconds()), d["daylog"][0]["usage"])
)")));
    std::istringstream out(shell::output("python3 '" + script + "' '" + dir + "' '" + zone + "'"));
    std::string verdict;
    out >> verdict;
    // The refusal confirms that the dates that are none really reached usage.bin; had the
    // overwriting failed, plistlib would have printed "read".
    EXPECT_EQ(verdict, "refused");
    std::vector<std::pair<fnd::Date, std::int64_t>> expected;
    // After the verdict come pairs of seconds since 2001 and bytes; the loop ends when no further
    // number can be read.
    for (double seconds = 0; out >> seconds;) {
        std::int64_t bytes = 0;
        out >> bytes;
        expected.emplace_back(fnd::Date{seconds}, bytes);
    }
    // Checks plistlib's reading against the fixture's own calendar first, so that the comparisons
    // below rest on dates two sides agree on. An empty or cut output of the script stops the test
    // here.
    ASSERT_EQ(expected, (std::vector<std::pair<fnd::Date, std::int64_t>>{
                            {at(2070, 3, 1), 1000}, {at(1930, 7, 4), 2000}, {at(2024, 3, 14), 3000}, {at(2100, 2, 28), 4000}}));

    auto read = [](const std::string& path) {
        std::vector<std::pair<fnd::Date, std::int64_t>> days;
        for (const auto& d : DataMgr::legacyDayUsageOfFile(path)) days.emplace_back(d.date, d.bytes);
        return days;
    };
    // Both files must give the same four days in file order, which shows that the broken dates
    // neither end the reading nor shift the days before them.
    EXPECT_EQ(read(fnd::path::join(dir, "usage.bin")), expected);
    EXPECT_EQ(read(fnd::path::join(dir, "clean.bin")), expected);
    const std::string xml = fnd::path::join(dir, "clean.xml");
    ASSERT_EQ(std::system(("plistutil -i '" + dir + "/clean.bin' -f xml -o '" + xml + "'").c_str()), 0);
    EXPECT_EQ(read(xml), expected);

    // The migration gets the file with the broken dates, so a row made from one of them would show
    // up as an extra entry in recorded.
    ASSERT_TRUE(fnd::FileManager::copyItem(fnd::path::join(dir, "usage.bin"), *DataMgr::_usageDetaliPath()));
    DataMgr::migrateToIFData();
    settle();
    // One day row for each day, on its date, and the day's bytes in its month's rows.
    std::vector<std::pair<fnd::Date, std::int64_t>> recorded;
    for (const auto& row : saved(ifdata::kSumDaily)) {
        const fnd::Date day = IFDataCalc::dateOf(row);
        // Stays at -1 if the month's sums hold none for this date, which can't be mistaken for a
        // day of 0 bytes.
        std::int64_t bytes = -1;
        for (const auto& sum : recorder().summariesForMonth(day))
            if (IFDataCalc::dateOf(sum) == day) bytes = wwan(sum);
        recorded.emplace_back(day, bytes);
    }
    // The file lists 2070 before 1930, while the saved rows are expected by date, so only the
    // expected side is sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recorded, expected);
}

// Midnight in Kolkata is 18:30 UTC of the day before, while midnight in New York falls on the same
// UTC date. A date taken in UTC instead of the device's zone would thus be a day early in the
// second zone only.
INSTANTIATE_TEST_SUITE_P(Zones, LegacyDates, testing::Values("America/New_York", "Asia/Kolkata"));
