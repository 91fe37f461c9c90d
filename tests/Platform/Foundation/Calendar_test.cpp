#include <gtest/gtest.h>

#include "Foundation/Calendar.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/TimeZone.h"

using namespace fnd;

namespace {
TimeZone zone(const char* name) {
    auto z = TimeZone::named(name);
    EXPECT_TRUE(z.has_value()) << name;
    return z ? *z : TimeZone();
}

Date at(const Calendar& cal, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateComponents c;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s;
    return cal.dateFromComponents(c);
}

std::string show(const Calendar& cal, Date d) {
    DateFormatter f;
    f.setTimeZone(cal.timeZone());
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return f.stringFromDate(d);
}
}  // namespace

TEST(Calendar, ComponentsInAZone) {
    // 2014-01-31 16:30:15.25 UTC
    Date d{412878615.25};
    Calendar sh(zone("Asia/Shanghai"));
    DateComponents c = sh.components(d);
    EXPECT_EQ(c.year, 2014);
    EXPECT_EQ(c.month, 2);
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.hour, 0);
    EXPECT_EQ(c.minute, 30);
    EXPECT_EQ(c.second, 15);
    EXPECT_EQ(c.nanosecond, 250000000);
    EXPECT_EQ(c.weekday, 7);  // Saturday
    EXPECT_EQ(Calendar(TimeZone::utc()).components(d).day, 31);
    EXPECT_EQ(sh.dateFromComponents(c), d);
}

TEST(Calendar, AddingMonthsClampsToTheEndOfTheMonth) {
    Calendar cal(zone("Asia/Shanghai"));
    struct Case {
        int y, m, d, months;
        const char* expected;
    } cases[] = {
        {2014, 1, 31, 1, "2014-02-28 08:00:00"},   // billing day 31 in February
        {2016, 1, 31, 1, "2016-02-29 08:00:00"},   // leap year
        {2014, 1, 31, 2, "2014-03-31 08:00:00"},   // clamps only where the month is short
        {2014, 3, 31, -1, "2014-02-28 08:00:00"},
        {2014, 12, 15, 1, "2015-01-15 08:00:00"},
        {2014, 1, 15, -13, "2012-12-15 08:00:00"},
        {2014, 5, 31, 12, "2015-05-31 08:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(cal, cal.dateByAddingMonths(at(cal, c.y, c.m, c.d, 8), c.months)), c.expected)
            << c.y << "-" << c.m << "-" << c.d << " + " << c.months;
}

TEST(Calendar, FieldsOutOfRangeRollOver) {
    Calendar cal(TimeZone::utc());
    struct Case {
        int y, m, d, h;
        const char* expected;
    } cases[] = {
        {2014, 2, 31, 0, "2014-03-03 00:00:00"},
        {2016, 2, 31, 0, "2016-03-02 00:00:00"},
        {2014, 13, 1, 0, "2015-01-01 00:00:00"},
        {2014, 0, 1, 0, "2013-12-01 00:00:00"},
        {2014, 1, 0, 0, "2013-12-31 00:00:00"},
        {2014, 1, 31, 24, "2014-02-01 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(cal, at(cal, c.y, c.m, c.d, c.h)), c.expected);
}

TEST(Calendar, DaysInMonth) {
    struct Case {
        int y, m, days;
    } cases[] = {{2014, 1, 31}, {2014, 2, 28}, {2016, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2014, 4, 30}, {2014, 12, 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(Calendar::daysInMonth(c.y, c.m), c.days);
        Calendar cal(zone("Asia/Shanghai"));
        EXPECT_EQ(cal.daysInMonth(at(cal, c.y, c.m, 1, 0, 30)), c.days);
    }
}

TEST(Calendar, DaylightSavingTransitions) {
    Calendar ny(zone("America/New_York"));
    // 2014-03-09 02:30 does not exist there; it lands after the gap.
    EXPECT_EQ(show(ny, at(ny, 2014, 3, 9, 2, 30)), "2014-03-09 03:30:00");
    // Adding a day across the change keeps the wall-clock time (23 elapsed hours).
    Date before = at(ny, 2014, 3, 8, 12);
    DateComponents oneDay;
    oneDay.day = 1;
    Date after = ny.dateByAddingComponents(oneDay, before);
    EXPECT_EQ(show(ny, after), "2014-03-09 12:00:00");
    EXPECT_DOUBLE_EQ(after.since(before), 23 * 3600.0);
    EXPECT_EQ(show(ny, ny.startOfDay(after)), "2014-03-09 00:00:00");
}

TEST(TimeZone, NamesOffsetsAndTheInjectedDeviceZone) {
    EXPECT_FALSE(TimeZone::named("Mars/Olympus").has_value());
    EXPECT_FALSE(TimeZone::named("").has_value());
    EXPECT_EQ(zone("Asia/Shanghai").secondsFromGMT(Date{0}), 8 * 3600);
    EXPECT_EQ(TimeZone::forSecondsFromGMT(-5 * 3600 - 1800).name(), "GMT-0530");

    TimeZone::setSystemTimeZone(zone("Asia/Tokyo"));
    EXPECT_EQ(TimeZone::systemTimeZone().name(), "Asia/Tokyo");
    EXPECT_EQ(TimeZone::defaultTimeZone().name(), "Asia/Tokyo");
    TimeZone::setDefaultTimeZone(zone("Europe/London"));
    EXPECT_EQ(Calendar::current().timeZone().name(), "Europe/London");
    EXPECT_EQ(TimeZone::systemTimeZone().name(), "Asia/Tokyo");
    TimeZone::resetToMachineZone();
}

TEST(DateFormatter, PatternsOfTheApp) {
    Date d{412878615.25};  // 2014-01-31 16:30:15.25 UTC
    struct Case {
        const char* pattern;
        const char* zone;
        const char* locale;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", "en_US", "2014-02-01 00:30:15"},
        {"yyyy-MM-dd HH:mm:ss", "UTC", "en_US", "2014-01-31 16:30:15"},
        {"yyyy年MM月dd日", "Asia/Shanghai", "zh_CN", "2014年02月01日"},
        {"yyyy年MM月dd日 HH:mm:ss", "Asia/Shanghai", "zh_CN", "2014年02月01日 00:30:15"},
        {"yyyyMMdd", "UTC", "en_US", "20140131"},
        {"yyyyMMddHHmmss", "UTC", "en_US", "20140131163015"},
        {"yyyy_MM_dd_HH_mm_ss", "UTC", "en_US", "2014_01_31_16_30_15"},
        {"MM/dd HH:mm", "UTC", "en_US", "01/31 16:30"},
        {"yyyy-M-d HH:mm:ss", "UTC", "en_US", "2014-1-31 16:30:15"},
        {"yyyy-MM-dd'T'HH:mm:ss'Z'", "UTC", "en_US", "2014-01-31T16:30:15Z"},
        {"HH:mm:ss.SSS Z", "Asia/Shanghai", "en_US", "00:30:15.250 +0800"},
        {"EEE, d MMM yyyy h:mm a", "UTC", "en_US", "Fri, 31 Jan 2014 4:30 PM"},
        {"EEEE ah点", "Asia/Shanghai", "zh_CN", "星期六 上午12点"},
        {"'o''clock' yy", "UTC", "en_US", "o'clock 14"},
    };
    for (const Case& c : cases) {
        DateFormatter f;
        f.setDateFormat(c.pattern);
        f.setTimeZone(zone(c.zone));
        f.setLocale(c.locale);
        EXPECT_EQ(f.stringFromDate(d), c.expected) << c.pattern;
    }
}

TEST(DateFormatter, Styles) {
    Date d{412878615.0};  // 2014-01-31 16:30:15 UTC
    struct Case {
        DateFormatter::Style date, time;
        const char* locale;
        const char* expected;
    } cases[] = {
        {DateFormatter::Style::Medium, DateFormatter::Style::None, "en_US", "Jan 31, 2014"},
        {DateFormatter::Style::Medium, DateFormatter::Style::Medium, "en_US", "Jan 31, 2014 4:30:15 PM"},
        {DateFormatter::Style::Short, DateFormatter::Style::Short, "en_US", "1/31/14 4:30 PM"},
        {DateFormatter::Style::Medium, DateFormatter::Style::Medium, "zh_CN", "2014-1-31 下午4:30:15"},
        {DateFormatter::Style::Long, DateFormatter::Style::None, "zh_CN", "2014年1月31日"},
        {DateFormatter::Style::Full, DateFormatter::Style::None, "en_US", "Friday, January 31, 2014"},
    };
    for (const Case& c : cases) {
        DateFormatter f;
        f.setTimeZone(TimeZone::utc());
        f.setLocale(c.locale);
        f.setDateStyle(c.date);
        f.setTimeStyle(c.time);
        EXPECT_EQ(f.stringFromDate(d), c.expected);
    }
}

TEST(DateFormatter, ReadsWhatItWritesAndRejectsTheRest) {
    DateFormatter f;
    f.setTimeZone(zone("Asia/Shanghai"));
    f.setLocale("zh_CN");
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy年MM月dd日 HH:mm:ss", "yyyyMMddHHmmss", "yyyy-M-d HH:mm:ss",
                                "yyyy-MM-dd HH:mm:ss.SSS ZZZZZ", "EEEE yyyy-MM-dd ah:mm:ss"}) {
        f.setDateFormat(pattern);
        Date d{412878615.5};
        std::string text = f.stringFromDate(d);
        auto back = f.dateFromString(text);
        ASSERT_TRUE(back.has_value()) << pattern << " " << text;
        double expected = std::string(pattern).find("SSS") != std::string::npos ? 412878615.5 : 412878615.0;
        EXPECT_DOUBLE_EQ(back->secondsSinceReference, expected) << pattern;
    }
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    for (const char* bad : {"", "2014-02-30 00:00:00", "2014-13-01 00:00:00", "2014-01-01 24:00:00", "2014-01-01",
                            "2014-01-01 00:00:00 trailing", "abcd-01-01 00:00:00"})
        EXPECT_FALSE(f.dateFromString(bad).has_value()) << bad;
    f.setDateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'");
    f.setTimeZone(TimeZone::utc());
    EXPECT_EQ(f.dateFromString("2014-01-31T16:30:15Z")->secondsSinceReference, 412878615.0);
}
