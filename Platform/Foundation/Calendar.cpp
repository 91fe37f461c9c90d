#include "Foundation/Calendar.h"

#include <date/date.h>

#include <cmath>

namespace fnd {

namespace {
constexpr std::int64_t kDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 2001-01-01 to the civil date; month and day may be out of range and roll over.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y += floorDiv(m - 1, 12);
    m = (m - 1) - floorDiv(m - 1, 12) * 12 + 1;
    auto ymd = date::year(int(y)) / date::month(unsigned(m)) / date::day(1);
    auto days = date::sys_days(ymd).time_since_epoch().count();
    static const auto ref = date::sys_days(date::year(2001) / 1 / 1).time_since_epoch().count();
    return days - ref + (d - 1);
}

struct Civil {
    std::int64_t y, m, d, weekday;
};
Civil civilFromDays(std::int64_t daysSinceRef) {
    static const auto ref = date::sys_days(date::year(2001) / 1 / 1);
    date::sys_days sd = ref + date::days(daysSinceRef);
    date::year_month_day ymd(sd);
    return {int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
            std::int64_t(date::weekday(sd).c_encoding()) + 1};
}

std::int64_t orDefault(std::int64_t v, std::int64_t d) { return DateComponents::isSet(v) ? v : d; }

Date fromLocal(double local, const TimeZone& zone) { return Date{local - zone.secondsFromGMTForLocal(local)}; }
}  // namespace

Calendar Calendar::current() { return Calendar(TimeZone::defaultTimeZone()); }

DateComponents Calendar::components(Date date) const {
    double local = date.secondsSinceReference + zone_.secondsFromGMT(date);
    double whole = std::floor(local);
    auto secs = std::int64_t(whole);
    std::int64_t days = floorDiv(secs, kDay);
    std::int64_t inDay = secs - days * kDay;
    Civil c = civilFromDays(days);
    DateComponents out;
    out.year = c.y;
    out.month = c.m;
    out.day = c.d;
    out.weekday = c.weekday;
    out.hour = inDay / 3600;
    out.minute = inDay / 60 % 60;
    out.second = inDay % 60;
    out.nanosecond = std::int64_t(std::llround((local - whole) * 1e9));
    if (out.nanosecond >= 1000000000) out.nanosecond = 999999999;
    return out;
}

Date Calendar::dateFromComponents(const DateComponents& c) const {
    std::int64_t days = daysFromCivil(orDefault(c.year, 1), orDefault(c.month, 1), orDefault(c.day, 1));
    double local = double(days * kDay + orDefault(c.hour, 0) * 3600 + orDefault(c.minute, 0) * 60 +
                          orDefault(c.second, 0)) +
                   double(orDefault(c.nanosecond, 0)) / 1e9;
    return fromLocal(local, c.timeZone ? *c.timeZone : zone_);
}

Date Calendar::dateByAddingComponents(const DateComponents& add, Date date) const {
    Date result = date;
    const bool months = DateComponents::isSet(add.year) || DateComponents::isSet(add.month);
    const bool days = DateComponents::isSet(add.day);
    if (months || days) {
        DateComponents c = components(date);
        c.weekday = DateComponents::kUndefined;
        if (months) {
            std::int64_t total = c.year * 12 + (c.month - 1) + orDefault(add.year, 0) * 12 + orDefault(add.month, 0);
            c.year = floorDiv(total, 12);
            c.month = total - c.year * 12 + 1;
            c.day = std::min<std::int64_t>(c.day, daysInMonth(c.year, c.month));
        }
        if (days) c.day += add.day;
        result = dateFromComponents(c);
    }
    double elapsed = double(orDefault(add.hour, 0) * 3600 + orDefault(add.minute, 0) * 60 + orDefault(add.second, 0)) +
                     double(orDefault(add.nanosecond, 0)) / 1e9;
    return result.adding(elapsed);
}

Date Calendar::dateByAddingMonths(Date date, int months) const {
    DateComponents add;
    add.month = months;
    return dateByAddingComponents(add, date);
}

int Calendar::daysInMonth(std::int64_t year, std::int64_t month) {
    year += floorDiv(month - 1, 12);
    month = (month - 1) - floorDiv(month - 1, 12) * 12 + 1;
    auto last = date::year(int(year)) / date::month(unsigned(month)) / date::last;
    return int(unsigned(last.day()));
}

int Calendar::daysInMonth(Date d) const {
    DateComponents c = components(d);
    return daysInMonth(c.year, c.month);
}

Date Calendar::startOfDay(Date d) const {
    DateComponents c = components(d);
    c.hour = c.minute = c.second = c.nanosecond = 0;
    c.weekday = DateComponents::kUndefined;
    return dateFromComponents(c);
}

}  // namespace fnd
