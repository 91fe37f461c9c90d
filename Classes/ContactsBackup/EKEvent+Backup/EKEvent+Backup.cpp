#include "ContactsBackup/EKEvent+Backup/EKEvent+Backup.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AppShell/Helper.h"
#include "ContactsBackup/Data+Extra.h"
#include "ContactsBackup/EKEvent+Backup/EKAlarm+Backup.h"
#include "ContactsBackup/EKEvent+Backup/EKParticipant+Backup.h"
#include "Foundation/Calendar.h"

using namespace backup;

using dev::EventAvailability;
using dev::EventStatus;
using dev::RecurrenceFrequency;

namespace {
fnd::Value textOrNull(const std::string& s) { return s.empty() ? fnd::Value() : fnd::Value(s); }

void setShort(short* list, std::size_t size, short value) {
    list[0] = value;
    if (size > 1) list[1] = ICAL_RECURRENCE_ARRAY_MAX;
}

// The day of the year that 29 February is in a leap year.
constexpr long kLeapDay = 60;

// Whether a series with `rule` from `start` (wall times in `zone`) has an occurrence between the
// moments `a` and `b` (after the earlier, up to and including the later): then an end at one of
// them gives the series other occurrences than an end at the other.
bool lets(const dev::RecurrenceRule& rule, fnd::Date start, const fnd::TimeZone& zone, fnd::Date a, fnd::Date b) {
    if (a == b) return false;
    const fnd::Date from = std::min(a, b), to = std::max(a, b);
    dev::RecurrenceRule open = rule;
    open.recurrenceEnd.reset();
    bool between = false;
    // A wall time lands within two days of the moment it was read from, so the walk starts there.
    open.walk(start, zone, from.adding(-2 * 86400), [&](fnd::Date s) {
        if (s > to) return false;
        if (s > from) between = true;
        return !between;
    }, 100000);
    return between;
}

// The wall time of `d` in `from` as a moment in `to`: where the days of all-day events are moved
// between the device's days and the server's.
fnd::Date sameWallTime(fnd::Date d, const fnd::TimeZone& from, const fnd::TimeZone& to) {
    return fnd::Calendar(to).dateFromComponents(fnd::Calendar(from).components(d));
}
}  // namespace

std::optional<std::string> BackupEvent::transformRecurrenceRule(const dev::RecurrenceRule* rule,
                                                                std::optional<fnd::Date> start,
                                                                std::optional<fnd::TimeZone> zone) {
    if (!rule) return std::nullopt;
    icalrecurrencetype r;
    rule->fillIcal(r);
    if (rule->recurrenceEnd && rule->recurrenceEnd->endDate) {
        const fnd::Date end = *rule->recurrenceEnd->endDate;
        const fnd::Calendar utc(fnd::TimeZone::utc());
        const fnd::DateComponents day = utc.components(end);
        const fnd::DateComponents time = start ? utc.components(*start) : fnd::DateComponents{};
        fnd::DateComponents until = day;
        until.hour = 0, until.minute = 0, until.second = 0, until.nanosecond = 0;
        if (start) until.hour = time.hour, until.minute = time.minute, until.second = time.second;
        // The end's day at the start's time of day, unless an occurrence lies between that and the
        // end itself: then that text would end the series on another day, and the end is written
        // as the moment it is.
        if (start && lets(*rule, *start, zone.value_or(fnd::TimeZone::defaultTimeZone()), utc.dateFromComponents(until), end))
            until = utc.components(end);
        r.until = icaltime_null_time();
        r.until.year = int(until.year), r.until.month = int(until.month), r.until.day = int(until.day);
        r.until.hour = int(until.hour), r.until.minute = int(until.minute), r.until.second = int(until.second);
        r.until.zone = icaltimezone_get_utc_timezone();
    }
    if (start) {
        const bool days = !rule->daysOfTheWeek.empty(), monthDays = !rule->daysOfTheMonth.empty();
        const bool months = !rule->monthsOfTheYear.empty(), weeks = !rule->weeksOfTheYear.empty(),
                   yearDays = !rule->daysOfTheYear.empty();
        auto component = [&](unsigned unit) { return short(Helper::getComponent(unit, *start, zone)); };
        switch (rule->frequency) {
        case RecurrenceFrequency::Yearly:
            // The start's day of the year names the start's date every year only before 29
            // February; later days would move by a day in leap years, and without BY lists the
            // text already means the start's date. Days of the month without months fall in the
            // start's month on the device, which the text must name; days of the week alone fall
            // in every month, so no month is named for them.
            if (!days && !monthDays && !months && !weeks && !yearDays) {
                const long yearDay = Helper::getOrdinalComponentOfUnit(Helper::kDayUnit, Helper::kYearUnit, *start, zone);
                if (yearDay < kLeapDay) setShort(r.by_year_day, ICAL_BY_YEARDAY_SIZE, short(yearDay));
            } else if (monthDays && !months && !weeks && !yearDays) {
                setShort(r.by_month, ICAL_BY_MONTH_SIZE, component(Helper::kMonthUnit));
            }
            break;
        case RecurrenceFrequency::Monthly:
            if (!days && !monthDays) setShort(r.by_month_day, ICAL_BY_MONTHDAY_SIZE, component(Helper::kDayUnit));
            break;
        case RecurrenceFrequency::Weekly:
            if (!days) setShort(r.by_day, ICAL_BY_DAY_SIZE, component(Helper::kWeekdayUnit));
            break;
        case RecurrenceFrequency::Daily: break;
        }
    }
    char* text = icalrecurrencetype_as_string_r(&r);
    icalerror_clear_errno();
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}

std::optional<dev::RecurrenceRule> BackupEvent::mapRecvedRecurrenceRule(const fnd::Value& v) {
    if (!v.isString()) return std::nullopt;
    std::optional<dev::RecurrenceRule> rule = dev::RecurrenceRule::fromRRule(v.asString());
    if (!rule) return std::nullopt;
    return rule;
}

std::optional<std::string> BackupEvent::transformRecurrenceRule() const {
    if (event_.recurrenceRules.empty()) return std::nullopt;
    if (event_.allDay) {
        // The text counts the days in UTC from the server's start day, so the series' last day is
        // written as that day's UTC midnight.
        dev::RecurrenceRule rule = event_.recurrenceRules.back();
        if (rule.recurrenceEnd && rule.recurrenceEnd->endDate)
            rule.recurrenceEnd->endDate = fnd::Calendar(fnd::TimeZone::utc())
                                              .dateFromComponents(dev::RecurrenceEnd::allDayLastDay(
                                                  *rule.recurrenceEnd->endDate, fnd::TimeZone::defaultTimeZone()));
        return transformRecurrenceRule(&rule, Helper::getServerStartDateWithDate(event_.startDate), fnd::TimeZone::utc());
    }
    std::optional<fnd::TimeZone> zone;
    if (event_.timeZone) zone = fnd::TimeZone::named(*event_.timeZone);
    return transformRecurrenceRule(&event_.recurrenceRules.back(), event_.startDate,
                                   zone ? *zone : fnd::TimeZone::defaultTimeZone());
}

fnd::Value BackupEvent::transformEventStatus() const {
    switch (event_.status) {
    case EventStatus::None:
    case EventStatus::Tentative: return fnd::Value(0);
    case EventStatus::Confirmed: return fnd::Value(1);
    case EventStatus::Canceled: return fnd::Value(2);
    }
    return {};
}

fnd::Value BackupEvent::transformAvailability() const {
    switch (event_.availability) {
    case EventAvailability::Busy:
    case EventAvailability::Unavailable: return fnd::Value(0);
    case EventAvailability::Free: return fnd::Value(1);
    case EventAvailability::Tentative:
    case EventAvailability::NotSupported: return fnd::Value(2);
    }
    return {};
}

std::optional<std::string> BackupEvent::mapRecvedUrl(const fnd::Value& v) {
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

std::optional<fnd::Date> BackupEvent::mapRecvedDate(const fnd::Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return dateFromMilliseconds(v.asInt());
}

std::optional<std::string> BackupEvent::mapRecvedTimeZone(const fnd::Value& v) {
    if (!v.isString() || !fnd::TimeZone::named(v.asString())) return std::nullopt;
    return v.asString();
}

EventAvailability BackupEvent::mapRecvedAvailability(const fnd::Value& v) {
    if (v.isNumber()) switch (v.asInt()) {
        case 0: return EventAvailability::Busy;
        case 1: return EventAvailability::Free;
        case 2: return EventAvailability::Tentative;
        default: break;
        }
    return EventAvailability::NotSupported;
}

// The records write canceled as 2, so 2 reads back as canceled (not as the phone's tentative).
std::optional<EventStatus> BackupEvent::mapRecvedStatus(const fnd::Value& v) {
    if (v.isNumber()) switch (v.asInt()) {
        case 0: return EventStatus::None;
        case 1: return EventStatus::Confirmed;
        case 2: return EventStatus::Canceled;
        default: break;
        }
    return std::nullopt;
}

std::optional<fnd::Date> BackupEvent::getAllDayEventEndDateWithStartDate(std::optional<fnd::Date> start,
                                                                         std::optional<fnd::Date> end) {
    if (!start || !end) return std::nullopt;
    const double span = end->since(*start);
    const double days = span / 86400;
    if (days == std::floor(days) || (span + 1) / 86400 == std::floor((span + 1) / 86400)) return end;
    return start->adding(span - 1);
}

fnd::Value BackupEvent::valueForKey(std::string_view key) const {
    if (key == "recurrenceRule") {
        auto text = transformRecurrenceRule();
        return text ? fnd::Value(*text) : fnd::Value();
    }
    if (key == "status") return transformEventStatus();
    if (key == "availability") return transformAvailability();
    if (key == "startDate")
        return fnd::Value(event_.allDay ? Helper::getServerStartDateWithDate(event_.startDate) : event_.startDate);
    if (key == "endDate")
        return fnd::Value(event_.allDay ? Helper::getServerEndDateWithDate(event_.endDate) : event_.endDate);
    if (key == "allDay") return fnd::Value(event_.allDay ? 1 : 0);
    if (key == "title") return textOrNull(event_.title);
    if (key == "location") return textOrNull(event_.location);
    if (key == "notes") return textOrNull(event_.notes);
    if (key == "URL") return textOrNull(event_.url);
    if (key == "timeZone") return event_.timeZone ? fnd::Value(*event_.timeZone) : fnd::Value();
    return {};
}

void BackupEvent::setValue(const fnd::Value& value, std::string_view key) {
    if (key == "URL") event_.url = mapRecvedUrl(value).value_or(std::string());
    else if (key == "startDate") event_.startDate = mapRecvedDate(value).value_or(fnd::Date{});
    else if (key == "endDate") event_.endDate = mapRecvedDate(value).value_or(fnd::Date{});
    else if (key == "timeZone") {
        if (!event_.allDay) event_.timeZone = mapRecvedTimeZone(value);
    } else if (key == "availability") event_.availability = mapRecvedAvailability(value);
    else if (key == "recurrenceRule") {
        if (auto rule = mapRecvedRecurrenceRule(value)) event_.recurrenceRules.push_back(std::move(*rule));
    } else if (key == "status") event_.status = mapRecvedStatus(value).value_or(EventStatus::None);
    else if (key == "allDay") event_.allDay = value.asInt() != 0;
    else if (key == "title") event_.title = value.asString(std::string());
    else if (key == "location") event_.location = value.asString(std::string());
    else if (key == "notes") event_.notes = value.asString(std::string());
}

void BackupEvent::setHeldDates(const fnd::Value& start, const fnd::Value& end, const fnd::Value& allDay) {
    const std::optional<fnd::Date> s = mapRecvedDate(start), e = mapRecvedDate(end);
    if (allDay.isNumber() && allDay.asInt() != 0) {
        // Floating: the stored days are the same calendar days wherever the device now is.
        event_.timeZone.reset();
        if (s) event_.startDate = Helper::getLocalStartDateWithDate(*s);
        if (s && e) event_.endDate = Helper::getLocalEndDateWithDate(*e, *s);
        event_.allDay = true;
    } else {
        if (s) event_.startDate = *s;
        if (e) event_.endDate = *e;
    }
    if (event_.recurrenceRules.empty() || !s) return;
    dev::RecurrenceRule& rule = event_.recurrenceRules.back();
    const bool floating = event_.allDay;
    const fnd::TimeZone zone = floating ? fnd::TimeZone::utc()
                                        : fnd::TimeZone::named(event_.timeZone.value_or("")).value_or(fnd::TimeZone::defaultTimeZone());
    // A yearly rule whose only list is the start's own day of the year is the form earlier backups
    // wrote for a rule without lists: the start's date every year.
    if (rule.frequency == RecurrenceFrequency::Yearly && rule.daysOfTheYear.size() == 1 && rule.daysOfTheMonth.empty() &&
        rule.monthsOfTheYear.empty() && rule.weeksOfTheYear.empty() && rule.daysOfTheWeek.empty() &&
        rule.setPositions.empty() &&
        rule.daysOfTheYear[0] == Helper::getOrdinalComponentOfUnit(Helper::kDayUnit, Helper::kYearUnit, *s, zone))
        rule.daysOfTheYear.clear();
    // An all-day series' end is a moment among the server's days: the same wall time on the device.
    if (floating && rule.recurrenceEnd && rule.recurrenceEnd->endDate)
        rule.recurrenceEnd->endDate =
            sameWallTime(*rule.recurrenceEnd->endDate, fnd::TimeZone::utc(), fnd::TimeZone::defaultTimeZone());
}

fnd::Data BackupEvent::serializeBlock(const fnd::Value* table) const {
    fnd::Data out;
    appendUINT8(out, 0);
    const fnd::Data record = serializeInfo(table, nullptr);
    out.insert(out.end(), record.begin(), record.end());
    appendUINT8(out, 1);
    appendUint32(out, std::uint32_t(event_.attendees.size()), true);
    for (auto attendee : event_.attendees) {
        const fnd::Data r = BackupParticipant(attendee).serializeInfo(table, nullptr);
        out.insert(out.end(), r.begin(), r.end());
    }
    appendUINT8(out, 2);
    appendUint32(out, std::uint32_t(event_.alarms.size()), true);
    for (auto alarm : event_.alarms) {
        const fnd::Data r = BackupAlarm(alarm).serializeInfo(table, nullptr);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::uint64_t BackupEvent::deserializeBlock(std::span<const std::uint8_t> data, const fnd::Value* table) {
    if (data.empty() || data[0] != 0) return 0;
    std::size_t p = 1;
    const std::uint64_t record = deserializeInfo(data.subspan(p), table);
    if (record == 0) return 0;
    p += std::size_t(record);
    for (int section = 0; section < 3; ++section) {
        if (p >= data.size() || data[p] == 0) break;
        const std::uint8_t tag = data[p];
        if (tag > 2) return 0;
        ++p;
        const std::uint32_t count = getUint32WithStart(data, p, true).value_or(0);
        p = std::min(p + 4, data.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            if (p >= data.size()) return 0;
            std::uint64_t used;
            if (tag == 1) {
                dev::Participant dropped;
                used = BackupParticipant(dropped).deserializeInfo(data.subspan(p), table);
            } else {
                dev::Alarm alarm;
                used = BackupAlarm(alarm).deserializeInfo(data.subspan(p), table);
                if (used) event_.alarms.push_back(alarm);
            }
            if (used == 0) return 0;
            p += std::size_t(used);
        }
    }
    return p;
}
