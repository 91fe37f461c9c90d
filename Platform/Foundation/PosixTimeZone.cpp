/*
 * Reads a POSIX time zone text into a standard offset, an optional daylight offset and two yearly
 * change rules, and answers offsets from these alone. A TZif file is only a wrapper: its binary
 * tables are measured and skipped to reach the text in its footer, which goes through the same
 * parser. Moments are resolved by laying out the changes around their year, and local times by
 * trying both offsets against that answer. Offsets are kept as seconds east of UTC, the reverse of
 * the sign in the text.
 */
#include "Foundation/PosixTimeZone.h"

#include <date/date.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace fnd {

namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t daysSince1970(int y, unsigned m, unsigned d) {
    return date::sys_days(date::year{y} / date::month{m} / date::day{d}).time_since_epoch().count();
}

struct Reader {
    std::string_view s;
    std::size_t p = 0;
    bool done() const { return p >= s.size(); }
    // Gives '\0' at the end, so eat() and the digit and letter tests need no bounds check of their
    // own.
    char peek() const { return done() ? '\0' : s[p]; }
    bool eat(char c) {
        if (peek() != c) return false;
        ++p;
        return true;
    }
    // A zone abbreviation: three or more letters, or <...> of letters, digits and signs.
    bool name() {
        std::size_t n = 0;
        if (eat('<')) {
            while (!done() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '+' || peek() == '-')) ++p, ++n;
            return n >= 3 && eat('>');
        }
        while (!done() && std::isalpha(static_cast<unsigned char>(peek()))) ++p, ++n;
        return n >= 3;
    }
    // Takes at most `maxDigits` digits and leaves the rest unread, so an overlong number fails at
    // the next expected character: "M123." reads 12, then finds 3 where the dot is due.
    std::optional<int> number(int maxDigits, int max) {
        int v = 0, n = 0;
        while (n < maxDigits && !done() && std::isdigit(static_cast<unsigned char>(peek()))) v = v * 10 + (s[p++] - '0'), ++n;
        if (n == 0 || v > max) return std::nullopt;
        return v;
    }
    // [+-]hh[:mm[:ss]] in seconds; hours up to `maxHours`.
    std::optional<std::int64_t> duration(int maxHours) {
        // The sign is applied to the whole sum at the end: -3:30 is -(10800 + 1800) = -12600,
        // where negating the hours alone would give -9000.
        const bool negative = eat('-');
        if (!negative) eat('+');
        auto h = number(3, maxHours);
        if (!h) return std::nullopt;
        std::int64_t v = std::int64_t(*h) * 3600;
        if (eat(':')) {
            auto m = number(2, 59);
            if (!m) return std::nullopt;
            v += *m * 60;
            if (eat(':')) {
                auto sec = number(2, 59);
                if (!sec) return std::nullopt;
                v += *sec;
            }
        }
        return negative ? -v : v;
    }
};

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

std::optional<PosixTimeZone> PosixTimeZone::parse(std::string_view text) {
    Reader r{text};
    PosixTimeZone z;
    if (!r.name()) return std::nullopt;
    auto stdWest = r.duration(24);
    if (!stdWest) return std::nullopt;
    // The text counts west as positive, so "EST5" becomes -18000 and "CST-8" becomes 28800.
    z.std_ = int(-*stdWest);
    if (r.done()) return z;
    if (!r.name()) return std::nullopt;
    z.dst_ = true;
    // Daylight time is an hour ahead of standard unless the text gives its own offset: "EST5EDT"
    // gets -18000 + 3600 = -14400.
    z.dstOffset_ = z.std_ + 3600;
    if (!r.done() && r.peek() != ',') {
        auto dstWest = r.duration(24);
        if (!dstWest) return std::nullopt;
        z.dstOffset_ = int(-*dstWest);
    }
    auto when = [&](When& w) {
        if (r.eat('J')) {
            auto d = r.number(3, 365);
            if (!d || *d < 1) return false;
            w.kind = When::Julian1, w.day = *d;
        } else if (r.eat('M')) {
            auto m = r.number(2, 12);
            if (!m || *m < 1 || !r.eat('.')) return false;
            auto wk = r.number(1, 5);
            if (!wk || *wk < 1 || !r.eat('.')) return false;
            auto d = r.number(1, 6);
            if (!d) return false;
            w.kind = When::MonthWeekDay, w.month = *m, w.week = *wk, w.weekday = *d;
        } else {
            auto d = r.number(3, 365);
            if (!d) return false;
            w.kind = When::Julian0, w.day = *d;
        }
        if (r.eat('/')) {
            // The time may be negative or beyond 24 hours and so move the change to another day:
            // "/-1" means 23:00 on the day before.
            auto t = r.duration(167);
            if (!t) return false;
            w.time = *t;
        }
        return true;
    };
    if (r.done()) {
        // No rule given: the United States' rule, as POSIX systems take it.
        z.start_ = When{When::MonthWeekDay, 0, 3, 2, 0};
        z.end_ = When{When::MonthWeekDay, 0, 11, 1, 0};
        return z;
    }
    if (!r.eat(',') || !when(z.start_) || !r.eat(',') || !when(z.end_) || !r.done()) return std::nullopt;
    return z;
}

std::optional<PosixTimeZone> PosixTimeZone::fromTZif(std::span<const std::uint8_t> b) {
    constexpr std::size_t kHeader = 44;
    auto isHeader = [&](std::size_t at) {
        // The size test comes first and covers the whole header, which is what lets blockSize read
        // its counts unchecked.
        return b.size() >= at + kHeader && b[at] == 'T' && b[at + 1] == 'Z' && b[at + 2] == 'i' && b[at + 3] == 'f';
    };
    // Version 1 files have neither the second block nor the footer.
    if (!isHeader(0) || b[4] < '2') return std::nullopt;
    // Counts: UT/local indicators, standard/wall indicators, leap seconds, changes, types, name bytes.
    auto blockSize = [&](std::size_t at, std::uint64_t timeSize) {
        // Held in 64 bits so that products of 32-bit counts from a damaged file cannot wrap round
        // to a small size.
        const std::uint64_t isut = be32(b, at + 20), isstd = be32(b, at + 24), leap = be32(b, at + 28),
                            times = be32(b, at + 32), types = be32(b, at + 36), chars = be32(b, at + 40);
        // Each change takes a time and a one-byte type index, each type six bytes, each leap
        // second a time and a four-byte correction. With 2 changes, 2 types and 8 name bytes, that
        // is 10 + 12 + 8 = 30 bytes for four-byte times and 38 for eight-byte ones.
        return times * (timeSize + 1) + types * 6 + chars + leap * (timeSize + 4) + isstd + isut;
    };
    const std::uint64_t second = kHeader + blockSize(0, 4);
    if (second > b.size() || !isHeader(std::size_t(second))) return std::nullopt;
    const std::uint64_t footer = second + kHeader + blockSize(std::size_t(second), 8);
    if (footer >= b.size() || b[std::size_t(footer)] != '\n') return std::nullopt;
    const auto text = b.subspan(std::size_t(footer) + 1);
    const auto end = std::find(text.begin(), text.end(), std::uint8_t('\n'));
    // An empty footer means the file states no rule, so there is nothing to parse.
    if (end == text.end() || end == text.begin()) return std::nullopt;
    return parse(std::string_view(reinterpret_cast<const char*>(text.data()), std::size_t(end - text.begin())));
}

// Answers the change in UTC seconds. `offset` must be the one in force just before the change,
// since the rule's time is read on that clock: 02:00 on 10 March 2024 at -18000 is 07:00 UTC.
std::int64_t PosixTimeZone::changeIn(int year, const When& w, int offset) {
    std::int64_t day = 0;
    switch (w.kind) {
    case When::Julian1: {
        // Day n counts 1 January as 1 and never counts 29 February.
        const bool leap = date::year{year}.is_leap();
        // Day 60 is thus 1 March in every year: 59 days after 1 January, or 60 in a leap year.
        day = daysSince1970(year, 1, 1) + w.day - 1 + (leap && w.day >= 60 ? 1 : 0);
        break;
    }
    // Counts from 0 and includes 29 February, so day 59 is that day in a leap year and 1 March in
    // others.
    case When::Julian0: day = daysSince1970(year, 1, 1) + w.day; break;
    case When::MonthWeekDay: {
        const date::weekday wd{unsigned(w.weekday)};
        const auto ym = date::year{year} / date::month{unsigned(w.month)};
        // Week 5 means the last such weekday; taken as a plain index it would run into the next
        // month when there are only four.
        const date::sys_days d = w.week == 5 ? date::sys_days(ym / wd[date::last]) : date::sys_days(ym / wd[unsigned(w.week)]);
        day = d.time_since_epoch().count();
        break;
    }
    }
    return day * kDay + w.time - offset;
}

int PosixTimeZone::offsetAt(std::int64_t t) const {
    if (!dst_) return std_;
    // Far outside any calendar the changes are meaningless; the standard offset stands.
    constexpr std::int64_t kLimit = std::int64_t(30000) * 366 * kDay;
    // The limit is about 30,060 years either side of 1970, which keeps the years used below within
    // the ±32767 that date::year can hold.
    if (t > kLimit || t < -kLimit) return std_;
    const int year = int(date::year_month_day(date::floor<date::days>(date::sys_seconds(std::chrono::seconds(t + std_)))).year());
    // The changes of the year before, the year and the year after, in order; at the same moment
    // an end comes before a start, so a zone on daylight time all year stays on it.
    std::array<std::pair<std::int64_t, bool>, 6> changes;
    for (int i = 0; i < 3; ++i) {
        changes[std::size_t(i * 2)] = {changeIn(year - 1 + i, start_, std_), true};
        changes[std::size_t(i * 2 + 1)] = {changeIn(year - 1 + i, end_, dstOffset_), false};
    }
    // Sorting also serves southern zones, where a calendar year's end of daylight time comes
    // before its start.
    std::sort(changes.begin(), changes.end());
    // Before the first change the zone was in the state which that change ends.
    bool inDst = !changes.front().second;
    for (const auto& [at, toDst] : changes)
        if (at <= t) inDst = toDst;
    return inDst ? dstOffset_ : std_;
}

int PosixTimeZone::offsetForLocal(std::int64_t local) const {
    if (!dst_) return std_;
    // An offset fits when the moment it yields really has that offset. In New York, 01:30 on 3
    // November 2024 fits both, and -14400 gives the earlier moment; 02:30 on 10 March fits
    // neither, and -18000 makes it 07:30 UTC, shown as 03:30.
    const bool asStd = offsetAt(local - std_) == std_, asDst = offsetAt(local - dstOffset_) == dstOffset_;
    if (asStd && asDst) return std::max(std_, dstOffset_);  // the earlier of the two moments
    if (asStd) return std_;
    if (asDst) return dstOffset_;
    return std::min(std_, dstOffset_);  // a gap: the offset before the clock moved on
}

}  // namespace fnd
