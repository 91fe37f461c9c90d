#pragma once
// The device calendar store, simulated: calendars (one of them the default for new events) and
// their events, kept in an SQLite file under the sandbox (Device/Calendar.sqlite). A range query
// expands recurring events into their occurrences, which all carry the series' identifier. Every
// handle sees what any handle saved; the other handles hear of each save.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Calendar.h"
#include "Foundation/Value.h"

struct icalrecurrencetype;

namespace fnd {
class TimeZone;
}

namespace dev {

enum class EventStatus { None = 0, Confirmed = 1, Tentative = 2, Canceled = 3 };
enum class EventAvailability { NotSupported = -1, Busy = 0, Free = 1, Tentative = 2, Unavailable = 3 };
enum class ParticipantStatus {
    Unknown = 0, Pending = 1, Accepted = 2, Declined = 3, Tentative = 4, Delegated = 5, Completed = 6, InProcess = 7,
};
enum class ParticipantRole { Unknown = 0, Required = 1, Optional = 2, Chair = 3, NonParticipant = 4 };
enum class RecurrenceFrequency { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };

// A day of the week (1 Sunday to 7 Saturday) with an optional position: 0 every such day, 1 the
// first, -1 the last of the month or year.
struct RecurrenceDayOfWeek {
    int dayOfTheWeek = 1;
    int weekNumber = 0;
    bool operator==(const RecurrenceDayOfWeek&) const = default;
};

struct RecurrenceEnd {
    std::optional<fnd::Date> endDate;  // the last day occurrences may start on
    int occurrenceCount = 0;           // when there is no end date
    bool operator==(const RecurrenceEnd&) const = default;

    // The day (year, month and day) an all-day series ending at `end` has its last occurrences
    // on, on a device in `zone`: the end's own day there, except that an end at a UTC midnight
    // names that UTC day in every zone. Rule text gives an all-day series' end in that form (a
    // date, or 00:00Z as backups write it), and the day must not move to the evening before on a
    // device west of UTC.
    static fnd::DateComponents allDayLastDay(fnd::Date end, const fnd::TimeZone& zone);
};

struct RecurrenceRule {
    RecurrenceFrequency frequency = RecurrenceFrequency::Daily;
    int interval = 1;
    int firstDayOfTheWeek = 0;  // 0 none, 1 Sunday to 7 Saturday
    std::vector<RecurrenceDayOfWeek> daysOfTheWeek;
    std::vector<int> daysOfTheMonth, daysOfTheYear, weeksOfTheYear, monthsOfTheYear, setPositions;
    std::optional<RecurrenceEnd> recurrenceEnd;
    bool operator==(const RecurrenceRule&) const = default;

    // The rule in libical's structure (week start, BY lists, COUNT; UNTIL as the end date in UTC),
    // and back; the back way gives nothing for a frequency below daily or none.
    void fillIcal(icalrecurrencetype& out) const;
    static std::optional<RecurrenceRule> fromIcal(const icalrecurrencetype& in);
    // RRULE text as libical writes it, and back (nothing for text libical cannot read).
    std::string rruleText() const;
    static std::optional<RecurrenceRule> fromRRule(const std::string& text);

    // Hands `visit` the starts of a series with this rule that begins at `start`, its wall times
    // kept in `zone`, in order: from the first or, for a rule without a count, from about `near` on,
    // until `visit` answers false, the rule's end date is passed or `limit` starts have gone by.
    // The end date is a moment, or for an all-day series a day (`allDayLastDay`), every occurrence
    // on which is in.
    enum class Walk { Ended, Stopped, Unreadable };
    Walk walk(fnd::Date start, const fnd::TimeZone& zone, std::optional<fnd::Date> near,
              const std::function<bool(fnd::Date)>& visit, int limit, bool allDay = false) const;
};

// An alarm at a fixed moment, or at an offset from the event's start (negative: before it).
struct Alarm {
    std::optional<fnd::Date> absoluteDate;
    double relativeOffset = 0;
    bool operator==(const Alarm&) const = default;
};

struct Participant {
    std::string name;
    std::string url;  // "mailto:..."
    ParticipantStatus status = ParticipantStatus::Unknown;
    ParticipantRole role = ParticipantRole::Unknown;
    bool operator==(const Participant&) const = default;
};

struct Calendar {
    std::string calendarIdentifier;  // given by the store
    std::string title;
    std::vector<double> color{0.2, 0.4, 0.8, 1.0};  // components 0 to 1 (RGB, then alpha)
    bool allowsContentModifications = true;
    std::string source = "Local";
    bool operator==(const Calendar&) const = default;
};

struct Event {
    std::string eventIdentifier;  // given by the store on the first save; the same for every occurrence
    std::string calendarIdentifier;
    std::string title, location, notes, url;  // empty means absent
    fnd::Date startDate, endDate;
    bool allDay = false;
    // The zone the event's times are kept in; none: floating (all-day events).
    std::optional<std::string> timeZone;
    EventStatus status = EventStatus::None;
    EventAvailability availability = EventAvailability::Busy;
    std::vector<RecurrenceRule> recurrenceRules;
    std::vector<Alarm> alarms;
    // Invitees, read-only for the app: a save from the app keeps the stored ones and ignores these.
    std::vector<Participant> attendees;
    bool operator==(const Event&) const = default;
};

enum class Span { ThisEvent = 0, FutureEvents = 1 };

// Why a save failed; the numbers are the phone's.
enum class EventStoreError {
    None = -1,
    NoCalendar = 1,
    NoStartDate = 2,
    NoEndDate = 3,
    DatesInverted = 4,
    InternalFailure = 5,
    CalendarReadOnly = 6,
    InvalidSpan = 13,
    ReminderLocationsNotSupported = 20,
};

enum class CalendarAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

class EventStore {
public:
    // A new handle. Without the user's permission it lists nothing and saves nothing.
    static std::shared_ptr<EventStore> create();
    static CalendarAuthorizationStatus authorizationStatus();
    // Asks the user once; later requests answer with the decision made. The completion runs at once.
    static void requestAccess(const std::function<void(bool granted)>& completion);

    // Device simulation: the permission, the user's answer to the first request, the file, and a
    // failure every save then reports with this code (None: saves work).
    static void setAuthorizationStatus(CalendarAuthorizationStatus status);
    static void setAccessRequestAnswer(bool grant);
    static std::string storePath();
    static void setSaveFailure(EventStoreError error);
    // An event as the device has it, attendees included (an invitation); false when it cannot be kept.
    static bool addDeviceEvent(Event& event);

    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // In the order they were made; the first is made on first use ("日历") and is the default.
    std::vector<Calendar> calendars() const;
    std::optional<Calendar> defaultCalendarForNewEvents() const;
    std::optional<Calendar> calendarWithIdentifier(const std::string& id) const;
    // Gives a new calendar its identifier; false without access or with no title.
    bool saveCalendar(Calendar& calendar);

    // Every occurrence that overlaps [start, end) in the given calendars (empty: all), by start.
    // An occurrence is its series' event with the occurrence's start and end.
    std::vector<Event> events(fnd::Date start, fnd::Date end, const std::vector<std::string>& calendarIds = {}) const;
    std::optional<Event> eventWithIdentifier(const std::string& id) const;
    // Saves the event (a new one gets its identifier); with FutureEvents the whole series from
    // this occurrence on. False with the reason in `error` (when given).
    bool saveEvent(Event& event, Span span, EventStoreError* error = nullptr);
    // The same checks; without `commit` the event waits in this handle, unseen by any query, until
    // a commit (or a save with commit) writes the handle's waiting events in one transaction.
    bool saveEvent(Event& event, Span span, bool commit, EventStoreError* error = nullptr);
    // Writes the waiting events; false when the store cannot keep them (none is then kept). The
    // change callbacks hear of them once.
    bool commit();
    bool removeEvent(const std::string& eventIdentifier);

    // Called after any handle saved or removed something (this one too).
    int registerChangeCallback(std::function<void()> callback);
    void unregisterChangeCallback(int token);

private:
    EventStore() = default;
    struct Handle;
    std::shared_ptr<Handle> handle_;
    friend struct EventStoreState;
};

}  // namespace dev
