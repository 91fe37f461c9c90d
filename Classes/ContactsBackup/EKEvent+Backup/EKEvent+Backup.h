#pragma once
// An event as the calendar records see it, and its block in the calendar payload:
//   tag 0, the event's record; tag 1, a 32-bit count and that many attendee records;
//   tag 2, a 32-bit count and that many alarm records (counts big-endian).
// Dates travel as milliseconds since 1970; an all-day event's as UTC midnight of its local days.
// Recurrence rules travel as RRULE text as libical writes it.
#include <optional>
#include <span>
#include <string>

#include "ContactsBackup/BackupObject.h"
#include "Device/EventStore.h"
#include "Foundation/TimeZone.h"

class BackupEvent : public BackupObject {
public:
    explicit BackupEvent(dev::Event& event) : event_(event) {}
    dev::Event& event() { return event_; }

    std::string_view className() const override { return "EKEvent"; }
    // "recurrenceRule" (RRULE text), "status", "availability" (record numbers), "startDate" and
    // "endDate" (an all-day event's as UTC midnight of its local start day and of the day after
    // its end), "allDay" (0 or 1), "title", "location", "notes", "URL", "timeZone" (its name).
    fnd::Value valueForKey(std::string_view key) const override;
    // The same keys back; a value of the wrong kind clears the property. A rule is added to the
    // event's rules; a zone is ignored for an all-day event.
    void setValue(const fnd::Value& value, std::string_view key) override;

    std::optional<std::string> transformRecurrenceRule() const;
    // RRULE text of a rule: FREQ, INTERVAL, WKST, the BY lists (days of the week in libical's
    // signed position form), COUNT, or UNTIL on the end date's UTC day at the start's UTC time of
    // day. With a start, a yearly rule without BY lists gets the start's day of the year, a
    // yearly one with days of the week or month but no months the start's month, a monthly one
    // without days the start's day of the month, a weekly one without days the start's weekday,
    // all in the given zone.
    static std::optional<std::string> transformRecurrenceRule(const dev::RecurrenceRule* rule,
                                                              std::optional<fnd::Date> start,
                                                              std::optional<fnd::TimeZone> zone);
    // Record numbers: status 0 none (or tentative), 1 confirmed, 2 canceled; availability 0 busy
    // (or unavailable), 1 free, 2 tentative (or not supported).
    fnd::Value transformEventStatus() const;
    fnd::Value transformAvailability() const;

    static std::optional<std::string> mapRecvedUrl(const fnd::Value& v);
    static std::optional<fnd::Date> mapRecvedDate(const fnd::Value& v);
    static std::optional<std::string> mapRecvedTimeZone(const fnd::Value& v);
    static dev::EventAvailability mapRecvedAvailability(const fnd::Value& v);
    static std::optional<dev::EventStatus> mapRecvedStatus(const fnd::Value& v);
    // A rule from RRULE text: days of the week from libical's signed form, COUNT or UNTIL as the
    // end, the BY lists; the week start is dropped, and so is a single day of the year (the yearly
    // default above) unless set positions need it. Nothing for text libical cannot read or a
    // frequency below daily: the event is then restored without repeating.
    static std::optional<dev::RecurrenceRule> mapRecvedRecurrenceRule(const fnd::Value& v);
    // Nothing when either is missing; the end itself when the span is whole days or whole days
    // less one second; otherwise the start plus the span less one second.
    static std::optional<fnd::Date> getAllDayEventEndDateWithStartDate(std::optional<fnd::Date> start,
                                                                       std::optional<fnd::Date> end);

    // The event's block (above), written with the given table (null: the bundle's). (The record
    // alone is serializeInfo.)
    fnd::Data serializeBlock(const fnd::Value* table = nullptr) const;
    // Reads a block onto the event (alarms added, attendees read and dropped): the bytes it took,
    // up to and not including the next event's tag 0; 0 when it cannot be read.
    std::uint64_t deserializeBlock(std::span<const std::uint8_t> data, const fnd::Value* table = nullptr);

protected:
    bool holdsDates() const override { return true; }
    void setHeldDates(const fnd::Value& start, const fnd::Value& end, const fnd::Value& allDay) override;

private:
    dev::Event& event_;
};
