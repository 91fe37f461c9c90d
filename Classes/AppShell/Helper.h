#pragma once
// Class-level helpers many modules share: contacts count, interface sounds, text measures, file
// sizes, the device identifier and date arithmetic.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/TimeZone.h"
#include "Foundation/Value.h"

class Helper {
public:
    // People in the address book; 0 when it cannot be opened.
    static long contactsCountInAddressBook();
    // People added since the last contacts backup recorded its count under
    // "KeyContactsNumberBackup" (all of them when no backup did).
    static long hasChangedContacts();

    // Interface sounds, only while "KeySoundOpen" is on: 0 "done_dengdeng.caf", 1
    // "scroll_list.mp3", 2 "1.aif", 3 "2.aif"; other types play nothing. A new sound stops the one
    // playing. Main thread.
    static void playSound(int type);

    // The date as text in the zone "Asia/Shanghai" and the locale "zh_CN"; no format means
    // "yyyy年MM月dd日 HH:mm:ss".
    static std::string getStringForTime(fnd::Date date, std::optional<std::string_view> format = std::nullopt);

    // The phone's calendar unit flags.
    enum CalendarUnit : unsigned {
        kEraUnit = 2, kYearUnit = 4, kMonthUnit = 8, kDayUnit = 16, kHourUnit = 32, kMinuteUnit = 64,
        kSecondUnit = 128, kWeekUnit = 256, kWeekdayUnit = 512, kWeekdayOrdinalUnit = 1024,
    };
    // The date's year, month, day, week of the year or weekday (1 Sunday to 7 Saturday) in the
    // Gregorian calendar, in the zone given or else the default one; 0 for any other unit. Weeks
    // start on Sunday; week 1 is the one that holds 1 January, so the last days of December can
    // be in week 1 of the next year.
    static long getComponent(unsigned unit, fnd::Date startDate, const std::optional<fnd::TimeZone>& timeZone = std::nullopt);
    // The ordinal of the smaller unit within the larger one (day 16 in year 4 is the day of the
    // year); 0 for a pair that has none.
    static long getOrdinalComponentOfUnit(unsigned smaller, unsigned larger, fnd::Date date,
                                          const std::optional<fnd::TimeZone>& timeZone = std::nullopt);

    // Day bounds between the device's zone and UTC, for all-day calendar events:
    // 00:00:00 UTC of the day the date has in the default zone.
    static fnd::Date getServerStartDateWithDate(fnd::Date date);
    // The same for the date plus one second (an end at 23:59:59 gives the next day's midnight).
    static fnd::Date getServerEndDateWithDate(fnd::Date date);
    // 00:00:00 in the default zone of the day the date has in UTC.
    static fnd::Date getLocalStartDateWithDate(fnd::Date date);
    // 23:59:59 in the default zone of the UTC day of the end date less one second, or of the start
    // date when that is not later.
    static fnd::Date getLocalEndDateWithDate(fnd::Date endDate, fnd::Date startDate);

    // The file's size in bytes; 0 when it cannot be read.
    static std::uint64_t getFileSizeWithPath(const std::string& path);

    // Display length: every UTF-16 unit whose UTF-8 form has exactly 3 bytes (most CJK
    // characters) weighs 1, every other unit 0.5.
    static float textLength(std::string_view text);
    // The longest prefix whose display length does not exceed the limit. A surrogate pair that
    // the limit would cut in half is left out whole.
    static std::string subString(std::string_view text, unsigned limitLength);
    // NO for the empty or a pure ASCII text; otherwise YES when every character lies in U+4E00 to
    // U+9FFF.
    static bool isAllUTF8ChineseWithString(std::string_view text);

    // The device identifier: the MD5 (upper case) of the MAC address text when there is one,
    // otherwise a UUID text kept in the standard user defaults under
    // "AppVeltoContactUniqueIdentifier" (made and stored on first need).
    static std::string getUuid();
};
