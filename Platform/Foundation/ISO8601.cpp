#include "Foundation/ISO8601.h"

#include <date/date.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fnd {

namespace {

constexpr std::int64_t kUnixOffset = std::int64_t(Date::kUnixOffset);

// Reads exactly `width` digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, int width, int& out) {
    if (pos + std::size_t(width) > s.size()) return false;
    out = 0;
    for (int i = 0; i < width; ++i) {
        char c = s[pos + std::size_t(i)];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += std::size_t(width);
    return true;
}

bool literal(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// "Z", "+HH:MM", "+HHMM" or "+HH" (or "-") up to the end of the text.
bool designator(std::string_view s, std::size_t pos, int& offset) {
    if (s.substr(pos) == "Z") {
        offset = 0;
        return true;
    }
    if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return false;
    const int sign = s[pos++] == '-' ? -1 : 1;
    int h = 0, m = 0;
    if (!digits(s, pos, 2, h)) return false;
    if (pos < s.size()) {
        literal(s, pos, ':');
        if (!digits(s, pos, 2, m)) return false;
    }
    if (pos != s.size() || h > 23 || m > 59) return false;
    offset = sign * (h * 3600 + m * 60);
    return true;
}

}  // namespace

std::optional<Date> parseISO8601(std::string_view s, const TimeZone& zone) {
    std::size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!digits(s, pos, 4, y) || !literal(s, pos, '-') || !digits(s, pos, 2, mo) || !literal(s, pos, '-') ||
        !digits(s, pos, 2, d))
        return std::nullopt;
    if (pos >= s.size() || (s[pos] != 'T' && s[pos] != ' ')) return std::nullopt;
    ++pos;
    if (!digits(s, pos, 2, h) || !literal(s, pos, ':') || !digits(s, pos, 2, mi)) return std::nullopt;
    double fraction = 0;
    if (literal(s, pos, ':')) {
        if (!digits(s, pos, 2, sec)) return std::nullopt;
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            double scale = 0.1;
            const std::size_t first = pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - first < 9) {
                fraction += (s[pos++] - '0') * scale;
                scale /= 10;
            }
            if (pos == first) return std::nullopt;
        }
    }
    const date::year_month_day ymd{date::year{y}, date::month{unsigned(mo)}, date::day{unsigned(d)}};
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;

    const std::int64_t days = date::sys_days(ymd).time_since_epoch().count();
    const double local = double(days * 86400 + h * 3600 + mi * 60 + sec - kUnixOffset) + fraction;
    if (pos == s.size()) return Date{local - zone.secondsFromGMTForLocal(local)};
    int offset = 0;
    if (!designator(s, pos, offset)) return std::nullopt;
    return Date{local - offset};
}

std::string formatISO8601(Date date, const TimeZone& zone) {
    // To the microsecond first: a clock moved in steps such as 0.1 s lands a hair short of a whole second.
    const std::int64_t whole = std::int64_t(std::floor(std::round(date.secondsSinceReference * 1e6) / 1e6));
    const int offset = zone.secondsFromGMT(Date{double(whole)});
    const std::int64_t local = whole + offset + kUnixOffset;
    std::int64_t days = local / 86400, rest = local % 86400;
    if (rest < 0) rest += 86400, --days;
    const date::year_month_day ymd{date::sys_days{date::days{days}}};
    const int a = std::abs(offset);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(rest / 3600), int(rest / 60 % 60), int(rest % 60), offset < 0 ? '-' : '+',
                  a / 3600, a / 60 % 60);
    return buf;
}

}  // namespace fnd
