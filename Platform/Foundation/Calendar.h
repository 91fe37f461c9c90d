#pragma once
// The Gregorian calendar in a chosen time zone: components of a date, dates from components
// (fields out of range roll over, as the phone's calendar does), and calendar arithmetic where a
// month added to a month's last days clamps to the end of the shorter month.
#include <cstdint>
#include <limits>
#include <optional>

#include "Foundation/TimeZone.h"
#include "Foundation/Value.h"

namespace fnd {

struct DateComponents {
    static constexpr std::int64_t kUndefined = std::numeric_limits<std::int64_t>::max();

    std::int64_t year = kUndefined;
    std::int64_t month = kUndefined;   // 1-12
    std::int64_t day = kUndefined;     // 1-31
    std::int64_t hour = kUndefined;
    std::int64_t minute = kUndefined;
    std::int64_t second = kUndefined;
    std::int64_t nanosecond = kUndefined;
    std::int64_t weekday = kUndefined;  // 1 Sunday ... 7 Saturday (read only: not used to build dates)
    // When set, the zone the other fields are read in (else the calendar's).
    std::optional<TimeZone> timeZone;

    static bool isSet(std::int64_t v) { return v != kUndefined; }
};

class Calendar {
public:
    // The Gregorian calendar in the default time zone (the phone's current calendar).
    static Calendar current();
    explicit Calendar(TimeZone zone = TimeZone::defaultTimeZone()) : zone_(std::move(zone)) {}

    const TimeZone& timeZone() const { return zone_; }
    void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }

    // Every field of the date (year to nanosecond, weekday) in the calendar's zone.
    DateComponents components(Date date) const;
    // The date of the components; a missing year, month or day is 1, a missing time field is 0.
    // Out-of-range fields roll over: 31 February is 3 March (2 March in a leap year), month 13 is
    // January of the next year, hour 24 is the next day.
    Date dateFromComponents(const DateComponents& c) const;
    // Adds years and months first (the day clamps to the end of a shorter month, so 31 January plus
    // one month is the last day of February), then days (keeping the wall-clock time), then hours,
    // minutes, seconds and nanoseconds as elapsed time. Undefined fields add nothing.
    Date dateByAddingComponents(const DateComponents& add, Date date) const;
    Date dateByAddingMonths(Date date, int months) const;

    // Days in the month that holds the date (28 to 31).
    int daysInMonth(Date date) const;
    static int daysInMonth(std::int64_t year, std::int64_t month);
    // Midnight that starts the date's day.
    Date startOfDay(Date date) const;

private:
    TimeZone zone_;
};

}  // namespace fnd
