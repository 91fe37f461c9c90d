#pragma once
// Date formatters: Unicode date patterns ("yyyy-MM-dd HH:mm:ss", "yyyy年MM月dd日", "MM/dd HH:mm",
// "yyyy-MM-dd'T'HH:mm:ss'Z'") and the short, medium, long and full styles of the English and
// Chinese locales, in any time zone.
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/TimeZone.h"
#include "Foundation/Value.h"

namespace fnd {

class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    // Pattern letters: y (yy two digits), M (M, MM, MMM, MMMM), d, H, h, m, s, S (fraction), a,
    // E (E-EEE short, EEEE long weekday), Z (+0800), ZZZZZ (+08:00), z (GMT+8). Text in single
    // quotes ('' a quote) and any other character stand for themselves.
    DateFormatter() = default;

    void setDateFormat(std::string pattern) { pattern_ = std::move(pattern); }
    // The pattern in use: the one set, else the one of the styles and the locale.
    std::string dateFormat() const;
    void setDateStyle(Style s) { dateStyle_ = s; }
    void setTimeStyle(Style s) { timeStyle_ = s; }
    void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }
    const TimeZone& timeZone() const { return zone_; }
    // "en_US" (and any other) or "zh_CN" / "zh_*" (Chinese names of months, weekdays, halves of day).
    void setLocale(std::string identifier) { locale_ = std::move(identifier); }
    const std::string& locale() const { return locale_; }

    std::string stringFromDate(Date date) const;
    // Reads text that matches the pattern entirely; none otherwise (or for an impossible date).
    std::optional<Date> dateFromString(std::string_view text) const;

    // The device's locale identifier that new formatters start with (default "en_US").
    static std::string currentLocale();
    static void setCurrentLocale(std::string identifier);

private:
    std::string pattern_;
    Style dateStyle_ = Style::None;
    Style timeStyle_ = Style::None;
    TimeZone zone_ = TimeZone::defaultTimeZone();
    std::string locale_ = currentLocale();
};

}  // namespace fnd
