#include "Foundation/DateFormatter.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "Foundation/Calendar.h"

namespace fnd {

namespace {
std::mutex g_localeMu;
std::string g_locale = "en_US";

const char* const kMonthsEn[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdaysEn[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kWeekdaysZh[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char* const kShortWeekdaysZh[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

bool isChinese(const std::string& locale) { return locale.rfind("zh", 0) == 0; }

// A pattern split into fields (a letter repeated) and literal text.
struct Token {
    char letter = 0;  // 0 for literal text
    int count = 0;
    std::string text;
};

std::vector<Token> tokenize(const std::string& p) {
    std::vector<Token> out;
    auto literal = [&](std::string s) {
        if (!out.empty() && out.back().letter == 0)
            out.back().text += s;
        else
            out.push_back(Token{0, 0, std::move(s)});
    };
    for (std::size_t i = 0; i < p.size();) {
        char c = p[i];
        if (c == '\'') {
            if (i + 1 < p.size() && p[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            std::string s;
            ++i;
            while (i < p.size()) {
                if (p[i] == '\'') {
                    if (i + 1 < p.size() && p[i + 1] == '\'') {
                        s += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += p[i++];
            }
            literal(s);
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            std::size_t j = i;
            while (j < p.size() && p[j] == c) ++j;
            out.push_back(Token{c, int(j - i), {}});
            i = j;
        } else {
            literal(std::string(1, c));
            ++i;
        }
    }
    return out;
}

std::string pad(std::int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
    return buf;
}

std::string offsetText(int seconds, bool colon) {
    int a = std::abs(seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, colon ? "%c%02d:%02d" : "%c%02d%02d", seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    return buf;
}

std::string gmtText(int seconds) {
    if (seconds == 0) return "GMT";
    int a = std::abs(seconds);
    std::string s = std::string("GMT") + (seconds < 0 ? "-" : "+") + std::to_string(a / 3600);
    if (a / 60 % 60) s += ":" + pad(a / 60 % 60, 2);
    return s;
}

std::string styledPattern(DateFormatter::Style ds, DateFormatter::Style ts, bool zh) {
    using S = DateFormatter::Style;
    auto datePart = [&]() -> std::string {
        switch (ds) {
        case S::None: return "";
        case S::Short: return zh ? "yy-M-d" : "M/d/yy";
        case S::Medium: return zh ? "yyyy-M-d" : "MMM d, y";
        case S::Long: return zh ? "yyyy年M月d日" : "MMMM d, y";
        case S::Full: return zh ? "yyyy年M月d日EEEE" : "EEEE, MMMM d, y";
        }
        return "";
    }();
    auto timePart = [&]() -> std::string {
        switch (ts) {
        case S::None: return "";
        case S::Short: return zh ? "ah:mm" : "h:mm a";
        case S::Medium: return zh ? "ah:mm:ss" : "h:mm:ss a";
        case S::Long:
        case S::Full: return zh ? "z ah:mm:ss" : "h:mm:ss a z";
        }
        return "";
    }();
    if (datePart.empty()) return timePart;
    if (timePart.empty()) return datePart;
    return datePart + " " + timePart;
}
}  // namespace

std::string DateFormatter::currentLocale() {
    std::lock_guard g(g_localeMu);
    return g_locale;
}

void DateFormatter::setCurrentLocale(std::string identifier) {
    std::lock_guard g(g_localeMu);
    g_locale = std::move(identifier);
}

std::string DateFormatter::dateFormat() const {
    if (!pattern_.empty()) return pattern_;
    return styledPattern(dateStyle_, timeStyle_, isChinese(locale_));
}

std::string DateFormatter::stringFromDate(Date date) const {
    const bool zh = isChinese(locale_);
    Calendar cal(zone_);
    DateComponents c = cal.components(date);
    const int offset = zone_.secondsFromGMT(date);
    std::string out;
    for (const Token& t : tokenize(dateFormat())) {
        const int n = t.count;
        switch (t.letter) {
        case 0: out += t.text; break;
        case 'y':
        case 'Y': out += n == 2 ? pad(((c.year % 100) + 100) % 100, 2) : pad(c.year, n); break;
        case 'M':
        case 'L':
            if (n <= 2)
                out += pad(c.month, n);
            else if (zh)
                out += std::to_string(c.month) + "月";
            else
                out += n == 3 ? std::string(kMonthsEn[c.month - 1]).substr(0, 3) : kMonthsEn[c.month - 1];
            break;
        case 'd': out += pad(c.day, n); break;
        case 'H': out += pad(c.hour, n); break;
        case 'h': out += pad(c.hour % 12 == 0 ? 12 : c.hour % 12, n); break;
        case 'K': out += pad(c.hour % 12, n); break;
        case 'k': out += pad(c.hour == 0 ? 24 : c.hour, n); break;
        case 'm': out += pad(c.minute, n); break;
        case 's': out += pad(c.second, n); break;
        case 'S': {
            std::string frac = pad(c.nanosecond, 9);
            out += n <= 9 ? frac.substr(0, std::size_t(n)) : frac + std::string(std::size_t(n - 9), '0');
            break;
        }
        case 'a': out += zh ? (c.hour < 12 ? "上午" : "下午") : (c.hour < 12 ? "AM" : "PM"); break;
        case 'E':
        case 'e':
            if (zh)
                out += n >= 4 ? kWeekdaysZh[c.weekday - 1] : kShortWeekdaysZh[c.weekday - 1];
            else
                out += n >= 4 ? std::string(kWeekdaysEn[c.weekday - 1]) : std::string(kWeekdaysEn[c.weekday - 1]).substr(0, 3);
            break;
        case 'Z': out += n >= 5 ? offsetText(offset, true) : n == 4 ? gmtText(offset) : offsetText(offset, false); break;
        case 'z':
        case 'O': out += gmtText(offset); break;
        default: out += std::string(std::size_t(n), t.letter); break;
        }
    }
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    const bool zh = isChinese(locale_);
    DateComponents c;
    std::optional<int> offset;
    std::optional<bool> pm;
    std::size_t pos = 0;
    auto readNumber = [&](int minDigits, int maxDigits, std::int64_t& v) {
        std::size_t start = pos;
        bool neg = false;
        if (pos < text.size() && text[pos] == '-' && maxDigits > 4) neg = true, ++pos;
        v = 0;
        int digits = 0;
        while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
            v = v * 10 + (text[pos++] - '0');
            ++digits;
        }
        if (digits < minDigits) {
            pos = start;
            return false;
        }
        if (neg) v = -v;
        return true;
    };
    auto readWord = [&](const std::vector<std::string>& words) -> int {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (!w.empty() && text.substr(pos, w.size()) == w) {
                pos += w.size();
                return int(i);
            }
        }
        return -1;
    };
    const auto tokens = tokenize(dateFormat());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // A numeric field directly followed by another numeric field reads exactly its width.
        const bool abutting = i + 1 < tokens.size() && tokens[i + 1].letter != 0;
        const int maxw = abutting ? t.count : 9;
        const int minw = abutting ? t.count : 1;
        std::int64_t v = 0;
        switch (t.letter) {
        case 0:
            if (text.substr(pos, t.text.size()) != t.text) return std::nullopt;
            pos += t.text.size();
            break;
        case 'y':
        case 'Y':
            if (!readNumber(t.count == 2 ? 2 : minw, t.count == 2 ? 2 : maxw, v)) return std::nullopt;
            c.year = t.count == 2 ? 2000 + v : v;
            break;
        case 'M':
        case 'L':
            if (t.count <= 2) {
                if (!readNumber(minw, abutting ? t.count : 2, v)) return std::nullopt;
                c.month = v;
            } else if (zh) {
                if (!readNumber(1, 2, v) || text.substr(pos, 3) != "月") return std::nullopt;
                pos += 3;
                c.month = v;
            } else {
                std::vector<std::string> names;
                for (const char* m : kMonthsEn) names.push_back(t.count == 3 ? std::string(m).substr(0, 3) : m);
                int k = readWord(names);
                if (k < 0) return std::nullopt;
                c.month = k + 1;
            }
            break;
        case 'd':
        case 'H':
        case 'h':
        case 'K':
        case 'k':
        case 'm':
        case 's':
            if (!readNumber(minw, std::min(maxw, 2), v)) return std::nullopt;
            if (t.letter == 'd') c.day = v;
            else if (t.letter == 'm') c.minute = v;
            else if (t.letter == 's') c.second = v;
            else if (t.letter == 'k') c.hour = v == 24 ? 0 : v;
            else c.hour = (t.letter == 'h' && v == 12) ? 0 : v;
            break;
        case 'S': {
            std::size_t start = pos;
            if (!readNumber(1, abutting ? t.count : 9, v)) return std::nullopt;
            c.nanosecond = v * std::int64_t(std::pow(10, 9 - int(pos - start)));
            break;
        }
        case 'a': {
            int k = readWord(zh ? std::vector<std::string>{"上午", "下午"} : std::vector<std::string>{"AM", "PM"});
            if (k < 0) return std::nullopt;
            pm = k == 1;
            break;
        }
        case 'E':
        case 'e': {
            std::vector<std::string> names;
            for (int k = 0; k < 7; ++k)
                names.push_back(zh ? (t.count >= 4 ? kWeekdaysZh[k] : kShortWeekdaysZh[k])
                                   : (t.count >= 4 ? std::string(kWeekdaysEn[k]) : std::string(kWeekdaysEn[k]).substr(0, 3)));
            if (readWord(names) < 0) return std::nullopt;
            break;
        }
        case 'Z':
        case 'z':
        case 'O': {
            if (text.substr(pos, 3) == "GMT") pos += 3;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
                int sign = text[pos++] == '-' ? -1 : 1;
                std::int64_t h = 0, m = 0;
                if (!readNumber(1, 2, h)) return std::nullopt;
                if (pos < text.size() && text[pos] == ':') ++pos;
                readNumber(2, 2, m);
                offset = sign * int(h * 3600 + m * 60);
            } else if (pos < text.size() && text[pos] == 'Z') {
                ++pos;
                offset = 0;
            } else if (!offset) {
                offset = 0;
            }
            break;
        }
        default: return std::nullopt;
        }
    }
    if (pos != text.size()) return std::nullopt;
    if (pm && DateComponents::isSet(c.hour)) c.hour = c.hour % 12 + (*pm ? 12 : 0);
    // Impossible dates do not roll over when read.
    auto inRange = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return !DateComponents::isSet(v) || (v >= lo && v <= hi); };
    if (!inRange(c.month, 1, 12) || !inRange(c.hour, 0, 23) || !inRange(c.minute, 0, 59) || !inRange(c.second, 0, 60))
        return std::nullopt;
    if (DateComponents::isSet(c.day) &&
        (c.day < 1 || c.day > Calendar::daysInMonth(DateComponents::isSet(c.year) ? c.year : 2000,
                                                    DateComponents::isSet(c.month) ? c.month : 1)))
        return std::nullopt;
    if (!DateComponents::isSet(c.year)) c.year = 2000;
    if (offset) c.timeZone = TimeZone::forSecondsFromGMT(*offset);
    return Calendar(zone_).dateFromComponents(c);
}

}  // namespace fnd
