#pragma once
// The rule a zone file ends with (RFC 8536's footer: a POSIX TZ string such as
// "EST5EDT,M3.2.0,M11.1.0"), which carries the zone on past the last change the file lists. The
// tz library reads the listed changes only, so without it no zone would keep daylight-saving time
// after 2037.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace fnd {

class PosixTimeZone {
public:
    // A TZ string; nothing when it is not one (a name alone, as ":Europe/Paris", is not).
    static std::optional<PosixTimeZone> parse(std::string_view text);
    // The footer of a version 2 or later TZif file; nothing for version 1 files, an empty footer or
    // bytes that are not such a file.
    static std::optional<PosixTimeZone> fromTZif(std::span<const std::uint8_t> bytes);

    // Offsets east of UTC in seconds: at a moment (seconds since 1970), and of a wall time (seconds
    // since 1970 read as local time): there the offset in force; in a gap the offset before it, on
    // an overlap the earlier one.
    int offsetAt(std::int64_t unixSeconds) const;
    int offsetForLocal(std::int64_t localSeconds) const;

    bool hasDaylightSaving() const { return dst_; }

private:
    // A change's day in the year: Jn (1-365, 29 February never counted), n (0-365) or Mm.w.d.
    struct When {
        enum Kind { Julian1, Julian0, MonthWeekDay } kind = MonthWeekDay;
        int day = 0, month = 0, week = 0, weekday = 0;
        std::int64_t time = 7200;  // seconds after local midnight; may be negative or past a day
    };
    // Seconds since 1970 of the change in `year`, as UTC when the wall clock shows `offset`.
    static std::int64_t changeIn(int year, const When& w, int offset);

    int std_ = 0, dstOffset_ = 0;
    bool dst_ = false;
    When start_, end_;
};

}  // namespace fnd
