#include "AppShell/Helper.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "AppShell/Configuration.h"
#include "AppShell/String+Macaddress.h"
#include "AppShell/String+MD5.h"
#include "Device/AddressBook.h"
#include "Device/AudioPlayer.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "Foundation/UserDefaults.h"
#include "Foundation/Uuid.h"

namespace {

constexpr const char* kUuidDefault = "AppVeltoContactUniqueIdentifier";

float unitWeight(char16_t u) {
    // Units from U+0800 up take three UTF-8 bytes, except surrogate halves, which have no UTF-8
    // form of their own.
    const bool threeBytes = u >= 0x800 && !(u >= 0xD800 && u <= 0xDFFF);
    return threeBytes ? 1.0f : 0.5f;
}


fnd::Calendar calendarIn(const std::optional<fnd::TimeZone>& zone) {
    return fnd::Calendar(zone ? *zone : fnd::TimeZone::defaultTimeZone());
}

// Where a date's day lies in its year, in the calendar's zone.
struct YearPlace {
    long dayOfYear;     // 1 for 1 January
    long daysInYear;    // 365 or 366
    long jan1Weekday;   // 0 Sunday to 6 Saturday
    long nextJan1Weekday;
};

YearPlace yearPlace(const fnd::DateComponents& c) {
    const fnd::Calendar utc(fnd::TimeZone::utc());
    auto midnight = [&](std::int64_t y, std::int64_t m, std::int64_t d) {
        fnd::DateComponents x;
        x.year = y;
        x.month = m;
        x.day = d;
        return utc.dateFromComponents(x);
    };
    const fnd::Date jan1 = midnight(c.year, 1, 1), nextJan1 = midnight(c.year + 1, 1, 1);
    auto days = [](fnd::Date a, fnd::Date b) { return long(std::llround(b.since(a) / 86400)); };
    return {days(jan1, midnight(c.year, c.month, c.day)) + 1, days(jan1, nextJan1),
            long(utc.components(jan1).weekday - 1), long(utc.components(nextJan1).weekday - 1)};
}

// Sunday-first weeks of which the first holds day 1 of the span.
long weekOrdinal(long dayInSpan, long firstDayWeekday) { return (dayInSpan - 1 + firstDayWeekday) / 7 + 1; }

fnd::Date atTime(const fnd::Calendar& cal, const fnd::DateComponents& day, int h, int m, int s) {
    fnd::DateComponents c;
    c.year = day.year;
    c.month = day.month;
    c.day = day.day;
    c.hour = h;
    c.minute = m;
    c.second = s;
    return cal.dateFromComponents(c);
}

}  // namespace

std::string Helper::getStringForTime(fnd::Date date, std::optional<std::string_view> format) {
    fnd::DateFormatter f;
    // China keeps one offset all year; the fixed zone serves where the tz database is missing.
    f.setTimeZone(fnd::TimeZone::named("Asia/Shanghai").value_or(fnd::TimeZone::forSecondsFromGMT(8 * 3600)));
    f.setLocale("zh_CN");
    f.setDateFormat(std::string(format.value_or("yyyy年MM月dd日 HH:mm:ss")));
    return f.stringFromDate(date);
}

long Helper::getComponent(unsigned unit, fnd::Date startDate, const std::optional<fnd::TimeZone>& timeZone) {
    const fnd::DateComponents c = calendarIn(timeZone).components(startDate);
    switch (unit) {
    case kYearUnit:
        return long(c.year);
    case kMonthUnit:
        return long(c.month);
    case kDayUnit:
        return long(c.day);
    case kWeekdayUnit:
        return long(c.weekday);
    case kWeekUnit: {
        const YearPlace p = yearPlace(c);
        // The week that holds next 1 January is that year's week 1.
        if (p.nextJan1Weekday > 0 && p.dayOfYear >= p.daysInYear + 1 - p.nextJan1Weekday) return 1;
        return weekOrdinal(p.dayOfYear, p.jan1Weekday);
    }
    default:
        return 0;
    }
}

long Helper::getOrdinalComponentOfUnit(unsigned smaller, unsigned larger, fnd::Date date,
                                       const std::optional<fnd::TimeZone>& timeZone) {
    const fnd::DateComponents c = calendarIn(timeZone).components(date);
    const long h = long(c.hour), m = long(c.minute), s = long(c.second), wd = long(c.weekday);
    // Hours, minutes and seconds counted from the start of a span of whole days.
    auto within = [&](long daysBefore) -> long {
        switch (smaller) {
        case kHourUnit: return daysBefore * 24 + h + 1;
        case kMinuteUnit: return (daysBefore * 24 + h) * 60 + m + 1;
        case kSecondUnit: return ((daysBefore * 24 + h) * 60 + m) * 60 + s + 1;
        default: return 0;
        }
    };
    switch (larger) {
    case kEraUnit:
        return smaller == kYearUnit ? long(c.year) : 0;
    case kYearUnit: {
        const YearPlace p = yearPlace(c);
        switch (smaller) {
        case kMonthUnit: return long(c.month);
        case kWeekUnit: return weekOrdinal(p.dayOfYear, p.jan1Weekday);
        case kDayUnit: return p.dayOfYear;
        default: return within(p.dayOfYear - 1);
        }
    }
    case kMonthUnit: {
        const long firstWeekday = ((wd - 1) - (long(c.day) - 1) % 7 + 7) % 7;
        switch (smaller) {
        case kWeekUnit: return weekOrdinal(long(c.day), firstWeekday);
        case kDayUnit: return long(c.day);
        case kWeekdayOrdinalUnit: return (long(c.day) - 1) / 7 + 1;
        default: return within(long(c.day) - 1);
        }
    }
    case kWeekUnit:
        return smaller == kDayUnit || smaller == kWeekdayUnit ? wd : within(wd - 1);
    case kDayUnit:
        return within(0);
    case kHourUnit:
        return smaller == kMinuteUnit ? m + 1 : smaller == kSecondUnit ? m * 60 + s + 1 : 0;
    case kMinuteUnit:
        return smaller == kSecondUnit ? s + 1 : 0;
    default:
        return 0;
    }
}

fnd::Date Helper::getServerStartDateWithDate(fnd::Date date) {
    const fnd::DateComponents day = fnd::Calendar::current().components(date);
    return atTime(fnd::Calendar(fnd::TimeZone::utc()), day, 0, 0, 0);
}

fnd::Date Helper::getServerEndDateWithDate(fnd::Date date) { return getServerStartDateWithDate(date.adding(1)); }

fnd::Date Helper::getLocalStartDateWithDate(fnd::Date date) {
    const fnd::DateComponents day = fnd::Calendar(fnd::TimeZone::utc()).components(date);
    return atTime(fnd::Calendar::current(), day, 0, 0, 0);
}

fnd::Date Helper::getLocalEndDateWithDate(fnd::Date endDate, fnd::Date startDate) {
    const fnd::Date e = endDate.adding(-1);
    const fnd::DateComponents day = fnd::Calendar(fnd::TimeZone::utc()).components(e > startDate ? e : startDate);
    return atTime(fnd::Calendar::current(), day, 23, 59, 59);
}

long Helper::contactsCountInAddressBook() {
    const auto book = dev::AddressBook::create();
    return book ? long(book->personCount()) : 0;
}

long Helper::hasChangedContacts() {
    const std::int32_t backedUp = Configuration::intForKey("KeyContactsNumberBackup");
    return contactsCountInAddressBook() - (backedUp == Configuration::kNoInt ? 0 : backedUp);
}

void Helper::playSound(int type) {
    if (!Configuration::objectForKey("KeySoundOpen").truth()) return;
    static const struct { const char* name; const char* ext; } kSounds[] = {
        {"done_dengdeng", "caf"}, {"scroll_list", "mp3"}, {"1", "aif"}, {"2", "aif"}};
    if (type < 0 || type >= int(std::size(kSounds))) return;
    // The one shared player: each sound replaces the last.
    static std::mutex lock;
    static std::shared_ptr<dev::AudioPlayer> player;
    std::lock_guard g(lock);
    if (player && player->isPlaying()) player->stop();
    player = dev::AudioPlayer::create(fnd::Bundle::main().pathForResource(kSounds[type].name, kSounds[type].ext));
    if (player) player->play();
}

std::uint64_t Helper::getFileSizeWithPath(const std::string& path) {
    const auto attrs = fnd::FileManager::attributes(path);
    return attrs ? attrs->size : 0;
}

float Helper::textLength(std::string_view text) {
    float sum = 0;
    for (char16_t u : fnd::text::toUtf16(text)) sum += unitWeight(u);
    return sum;
}

std::string Helper::subString(std::string_view text, unsigned limitLength) {
    const std::u16string units = fnd::text::toUtf16(text);
    float sum = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        sum += unitWeight(units[i]);
        if (sum > float(limitLength)) return fnd::text::prefixUtf16(text, i);
    }
    return std::string(text);
}

bool Helper::isAllUTF8ChineseWithString(std::string_view text) {
    if (text.size() == fnd::text::utf16Length(text)) return false;
    return fnd::text::allInRange(text, 0x4E00, 0x9FFF);
}

std::string Helper::getUuid() {
    if (auto mac = getMacAddress()) return md5String(*mac);
    static std::mutex lock;
    std::lock_guard g(lock);
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const fnd::Value stored = defaults.objectForKey(kUuidDefault);
    if (stored.isString() && !stored.asString().empty()) return stored.asString();
    std::string uuid = fnd::makeUuidString();
    defaults.setObject(fnd::Value(uuid), kUuidDefault);
    return uuid;
}
