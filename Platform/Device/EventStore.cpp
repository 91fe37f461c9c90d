/*
 * Keeps a simulated device's calendars and events in an SQLite file with a full copy in memory,
 * and answers date-range queries by expanding recurring events through libical. One shared
 * `EventStoreState` holds the data, the access status and one lock; an `EventStore` adds only its
 * own change callbacks and its events saved without commit. The file is read on first use, and a
 * change goes to the database before it goes to memory. Callbacks are collected under the lock and
 * called after it is released, so they can use the store again.
 */
#include "Device/EventStore.h"

#include <libical/ical.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "Foundation/Calendar.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "Foundation/TimeZone.h"
#include "Store/Sql.h"

namespace dev {

// ---- recurrence rules and libical ------------------------------------------------------------

namespace {
// Values beyond the array's capacity are dropped. A shorter list is closed with libical's end
// marker, so 1 and 15 are stored as 1, 15, marker; a list that fills the array has no marker.
template <std::size_t N>
void fillList(short (&out)[N], const std::vector<int>& values) {
    std::size_t n = 0;
    for (int v : values)
        if (n < N) out[n++] = short(v);
    if (n < N) out[n] = ICAL_RECURRENCE_ARRAY_MAX;
}

// The bound is tested before the element is read, so a full array without an end marker stops at
// its last element.
template <std::size_t N>
std::vector<int> readList(const short (&in)[N]) {
    std::vector<int> out;
    for (std::size_t i = 0; i < N && in[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) out.push_back(in[i]);
    return out;
}

// The result carries no zone: it is a plain clock reading, and the caller must know which zone it
// belongs to.
icaltimetype wallTime(const fnd::DateComponents& c) {
    icaltimetype t = icaltime_null_time();
    t.year = int(c.year), t.month = int(c.month), t.day = int(c.day);
    t.hour = int(c.hour), t.minute = int(c.minute), t.second = int(c.second);
    return t;
}

icaltimetype utcTime(fnd::Date date) {
    // Rounds down rather than towards zero, so half a second before the Unix epoch becomes -1 and
    // not 0.
    return icaltime_from_timet_with_zone(time_t(std::floor(date.unixTime())), 0, icaltimezone_get_utc_timezone());
}
}  // namespace

void RecurrenceRule::fillIcal(icalrecurrencetype& r) const {
    icalrecurrencetype_clear(&r);
    // Frequency 0 stands for daily and the next values for weekly, monthly and yearly, so the enum
    // must keep libical's order. `fromIcal` subtracts the same offset.
    r.freq = icalrecurrencetype_frequency(int(frequency) + ICAL_DAILY_RECURRENCE);
    r.interval = short(interval);
    // Without a week start the week begins on Monday, as RFC 5545 reads a rule without WKST (and
    // as libical reads such text); libical's iterator would take "no weekday" as Sunday.
    r.week_start = icalrecurrencetype_weekday(firstDayOfTheWeek >= 1 && firstDayOfTheWeek <= 7 ? firstDayOfTheWeek
                                                                                               : int(ICAL_MONDAY_WEEKDAY));
    // With Sunday as 1, the second Monday is 2 * 8 + 2 = 18 and the last Friday is -(1 * 8 + 6) =
    // -14. A week number of 0 leaves the bare weekday, meaning every such day.
    std::vector<int> days;
    // libical's position form: (|position| * 8 + day), negated for positions from the end.
    for (const auto& d : daysOfTheWeek)
        days.push_back((std::abs(d.weekNumber) * 8 + d.dayOfTheWeek) * (d.weekNumber < 0 ? -1 : 1));
    fillList(r.by_day, days);
    fillList(r.by_month_day, daysOfTheMonth);
    fillList(r.by_year_day, daysOfTheYear);
    fillList(r.by_week_no, weeksOfTheYear);
    fillList(r.by_month, monthsOfTheYear);
    fillList(r.by_set_pos, setPositions);
    // Only one limit is set, since a recurrence rule may not carry both an end date and a count;
    // the date wins when it is there.
    if (recurrenceEnd) {
        if (recurrenceEnd->endDate) r.until = utcTime(*recurrenceEnd->endDate);
        else r.count = recurrenceEnd->occurrenceCount;
    }
}

std::optional<RecurrenceRule> RecurrenceRule::fromIcal(const icalrecurrencetype& r) {
    // Rejects frequencies finer than daily, which this type cannot express, and also "no
    // recurrence", which is what libical gives for text it cannot parse.
    if (r.freq < ICAL_DAILY_RECURRENCE || r.freq > ICAL_YEARLY_RECURRENCE) return std::nullopt;
    RecurrenceRule rule;
    rule.frequency = RecurrenceFrequency(int(r.freq) - ICAL_DAILY_RECURRENCE);
    rule.interval = r.interval;
    // A week start outside the weekdays becomes 0, meaning unset, which `fillIcal` turns into
    // Monday.
    rule.firstDayOfTheWeek = r.week_start >= ICAL_NO_WEEKDAY && r.week_start <= ICAL_SATURDAY_WEEKDAY ? int(r.week_start) : 0;
    // Undoes the packing of `fillIcal`: 18 gives weekday 2 and position 2, and -14 gives weekday 6
    // and position -1.
    for (int e : readList(r.by_day))
        rule.daysOfTheWeek.push_back({int(icalrecurrencetype_day_day_of_week(short(e))), icalrecurrencetype_day_position(short(e))});
    rule.daysOfTheMonth = readList(r.by_month_day);
    rule.daysOfTheYear = readList(r.by_year_day);
    rule.weeksOfTheYear = readList(r.by_week_no);
    rule.monthsOfTheYear = readList(r.by_month);
    rule.setPositions = readList(r.by_set_pos);
    // A count takes precedence. An end given as a bare date has zero hours, so it becomes midnight
    // UTC, the form in which `allDayLastDay` recognises a named day.
    if (r.count >= 1) {
        rule.recurrenceEnd = RecurrenceEnd{std::nullopt, r.count};
    } else if (!icaltime_is_null_time(r.until)) {
        fnd::DateComponents c;
        c.year = r.until.year, c.month = r.until.month, c.day = r.until.day;
        c.hour = r.until.hour, c.minute = r.until.minute, c.second = r.until.second;
        rule.recurrenceEnd = RecurrenceEnd{fnd::Calendar(fnd::TimeZone::utc()).dateFromComponents(c), 0};
    }
    return rule;
}

std::string RecurrenceRule::rruleText() const {
    icalrecurrencetype r;
    fillIcal(r);
    // The `_r` variant returns a heap string that belongs to the caller, hence the `free` below,
    // which also accepts null.
    char* text = icalrecurrencetype_as_string_r(&r);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

std::optional<RecurrenceRule> RecurrenceRule::fromRRule(const std::string& text) {
    icalrecurrencetype r = icalrecurrencetype_from_string(text.c_str());
    // libical's error number stays set after a failed parse; clearing it keeps the failure from
    // showing up in a later call.
    icalerror_clear_errno();
    return fromIcal(r);
}

// An end at exactly midnight UTC is taken as naming that UTC day, and another moment as its day in
// the zone. Midnight UTC on the 10th thus gives the 10th in New York too, where the clock still
// shows the evening of the 9th.
fnd::DateComponents RecurrenceEnd::allDayLastDay(fnd::Date end, const fnd::TimeZone& zone) {
    const fnd::DateComponents inUtc = fnd::Calendar(fnd::TimeZone::utc()).components(end);
    const bool utcMidnight = inUtc.hour == 0 && inUtc.minute == 0 && inUtc.second == 0 && inUtc.nanosecond == 0;
    const fnd::DateComponents c = utcMidnight ? inUtc : fnd::Calendar(zone).components(end);
    fnd::DateComponents day;
    day.year = c.year, day.month = c.month, day.day = c.day;
    return day;
}

// Steps through clock readings in the given zone and turns each into a moment, so a 9:00 event
// stays at 9:00 when the zone's offset changes. The walk is `Ended` when the rule runs out or
// passes its end, `Stopped` when the visitor returns false or the limit is reached, and
// `Unreadable` when libical refuses the rule.
RecurrenceRule::Walk RecurrenceRule::walk(fnd::Date start, const fnd::TimeZone& zone, std::optional<fnd::Date> near,
                                           const std::function<bool(fnd::Date)>& visit, int limit, bool allDay) const {
    const fnd::Calendar cal(zone);
    icalrecurrencetype rule;
    fillIcal(rule);
    // libical walks floating wall times, and would compare the end (a moment, in UTC) with them
    // as if it were one: the end is compared here instead, as the moment it is, or for an all-day
    // series as the day it names in this zone.
    const bool ends = recurrenceEnd && recurrenceEnd->endDate;
    const fnd::Date until = ends ? *recurrenceEnd->endDate : fnd::Date{};
    fnd::DateComponents lastDay;
    if (ends && allDay) lastDay = RecurrenceEnd::allDayLastDay(until, zone);
    // The end itself is included: a start equal to it is not past. For an all-day series whose
    // last day is the 10th, the 10th still counts and the 11th does not, whatever the time.
    auto past = [&](const icaltimetype& t, fnd::Date s) {
        if (!allDay) return s > until;
        return std::tuple(std::int64_t(t.year), std::int64_t(t.month), std::int64_t(t.day)) >
               std::tuple(lastDay.year, lastDay.month, lastDay.day);
    };
    // `fillIcal` has set this field; with it blank, a count is the only limit libical applies
    // itself.
    rule.until = icaltime_null_time();
    icalrecur_iterator* it = icalrecur_iterator_new(rule, wallTime(cal.components(start)));
    if (!it) {
        icalerror_clear_errno();
        return Walk::Unreadable;
    }
    // libical can jump only for rules without a count.
    if (near && rule.count == 0 && start < *near) icalrecur_iterator_set_start(it, wallTime(cal.components(*near)));
    // Stays in force when the loop uses up its limit or the visitor declines; the two ways to a
    // real end overwrite it.
    Walk result = Walk::Stopped;
    for (int n = 0; n < limit; ++n) {
        const icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) {
            result = Walk::Ended;
            break;
        }
        fnd::DateComponents c;
        c.year = t.year, c.month = t.month, c.day = t.day, c.hour = t.hour, c.minute = t.minute, c.second = t.second;
        const fnd::Date s = cal.dateFromComponents(c);
        if (ends && past(t, s)) {
            result = Walk::Ended;
            break;
        }
        if (!visit(s)) break;
    }
    // The loop leaves by `break` and not by `return`, so that the iterator is freed on each way
    // out.
    icalrecur_iterator_free(it);
    icalerror_clear_errno();
    return result;
}

// ---- the device's calendars -------------------------------------------------------------------

struct EventStore::Handle {
    // Keyed by the token that `registerChangeCallback` returned.
    std::map<int, std::function<void()>> callbacks;
    // Saved without commit, each with its place in the store's order, and where each waits.
    std::vector<std::pair<std::int64_t, Event>> waiting;
    // Positions stay valid because `waiting` only grows at its end or is emptied as a whole
    // together with this map.
    std::unordered_map<std::string, std::size_t> waitingAt;

    std::pair<std::int64_t, Event>* findWaiting(const std::string& id) {
        auto it = waitingAt.find(id);
        return it == waitingAt.end() ? nullptr : &waiting[it->second];
    }
    void wait(std::int64_t seq, const Event& e) {
        // Saving an event again before the commit replaces the waiting copy but keeps its place,
        // so it is written once, with the latest content.
        if (auto* w = findWaiting(e.eventIdentifier)) {
            w->second = e;
            return;
        }
        waitingAt[e.eventIdentifier] = waiting.size();
        waiting.emplace_back(seq, e);
    }
    std::vector<std::pair<std::int64_t, Event>> takeWaiting() {
        // The index has to go with the list, or a later lookup would use positions in an empty
        // vector.
        waitingAt.clear();
        return std::exchange(waiting, {});
    }
};

namespace {
// Writes six decimals for each component, so half red reads "0.500000"; finer differences are lost
// when the color is read back.
std::string colorText(const std::vector<double>& c) {
    std::string out;
    for (double v : c) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

std::vector<double> colorFromText(std::string_view text) {
    std::vector<double> out;
    for (const auto& part : fnd::text::split(text, " "))
        if (!part.empty()) out.push_back(std::strtod(part.c_str(), nullptr));
    return out;
}

// Alarms as "r<offset>" or "a<unix seconds>", separated by ";"; numbers in the shortest form that
// reads back exactly.
std::string alarmsText(const std::vector<Alarm>& alarms) {
    std::string out;
    // Ample for one double in its shortest form. An alarm 15 minutes ahead and one an hour ahead
    // become "r-900;r-3600".
    char buf[64];
    for (const auto& a : alarms) {
        if (!out.empty()) out += ';';
        out += a.absoluteDate ? 'a' : 'r';
        const auto written = std::to_chars(buf, buf + sizeof buf, a.absoluteDate ? a.absoluteDate->unixTime() : a.relativeOffset);
        out.append(buf, written.ptr);
    }
    return out;
}

std::vector<Alarm> alarmsFromText(std::string_view text) {
    std::vector<Alarm> out;
    for (const auto& part : fnd::text::split(text, ";")) {
        // A valid part has its letter and at least one more character. This also skips the empty
        // part that an empty text may yield.
        if (part.size() < 2) continue;
        const double v = std::strtod(part.c_str() + 1, nullptr);
        if (part[0] == 'a') out.push_back(Alarm{fnd::Date::fromUnix(v), 0});
        else if (part[0] == 'r') out.push_back(Alarm{std::nullopt, v});
    }
    return out;
}

std::string attendeesText(const std::vector<Participant>& attendees) {
    // No attendees are stored as empty text, which `attendeesFromText` turns back into an empty
    // list without parsing.
    if (attendees.empty()) return {};
    fnd::Array list;
    for (const auto& p : attendees) {
        fnd::Dictionary d;
        d["name"] = fnd::Value(p.name);
        d["url"] = fnd::Value(p.url);
        d["status"] = fnd::Value(int(p.status));
        d["role"] = fnd::Value(int(p.role));
        list.push_back(fnd::Value(std::move(d)));
    }
    return fnd::plist::toXml(fnd::Value(std::move(list))).value_or(std::string());
}

std::vector<Participant> attendeesFromText(std::string_view text) {
    std::vector<Participant> out;
    if (text.empty()) return out;
    const fnd::Data bytes(text.begin(), text.end());
    if (!fnd::plist::safeToParse(bytes)) return out;
    const fnd::Value list = fnd::plist::parse(bytes).value_or(fnd::Value());
    for (const auto& v : list.asArray()) {
        // Stored numbers are cast to the enums only within 0 to 7 for the status and 0 to 4 for
        // the role; others become `Unknown`.
        const auto status = v["status"].asInt(), role = v["role"].asInt();
        out.push_back({v["name"].asString(std::string()), v["url"].asString(std::string()),
                       status >= 0 && status <= 7 ? ParticipantStatus(status) : ParticipantStatus::Unknown,
                       role >= 0 && role <= 4 ? ParticipantRole(role) : ParticipantRole::Unknown});
    }
    return out;
}

// One rule per line, which works as a separator because a rule's text contains no line break.
std::string rulesText(const std::vector<RecurrenceRule>& rules) {
    std::string out;
    for (const auto& r : rules) out += (out.empty() ? "" : "\n") + r.rruleText();
    return out;
}

// Lines that do not parse are left out. An event that loses all its rules this way is treated as a
// single event.
std::vector<RecurrenceRule> rulesFromText(std::string_view text) {
    std::vector<RecurrenceRule> out;
    for (const auto& line : fnd::text::split(text, "\n"))
        if (auto r = RecurrenceRule::fromRRule(line)) out.push_back(std::move(*r));
    return out;
}

// An event with no zone, or with a name that is not known, follows the device's zone. Its
// occurrences can therefore move when that setting changes, which is why `Occurrences` records the
// zone it was computed in.
fnd::TimeZone zoneOf(const Event& e) {
    if (e.timeZone)
        if (auto z = fnd::TimeZone::named(*e.timeZone)) return *z;
    return fnd::TimeZone::defaultTimeZone();
}

// A series never yields more than this many occurrences to one query (a rule that never ends
// stops at the query's end anyway; this bounds a damaged one).
constexpr int kMaxOccurrences = 100000;
// Of a series that ends, the store keeps up to this many occurrence starts for its queries.
constexpr std::size_t kKeptOccurrences = 1024;
}  // namespace

// The methods here do not lock for themselves: apart from `shared`, they expect the caller to hold
// `lock`, and since the mutex is not recursive, taking it again inside them would hang.
struct EventStoreState {
    std::mutex lock;
    bool loaded = false;
    store::sql::Connection db;
    store::sql::StatementCache statements;
    std::vector<Calendar> calendars;
    std::map<std::string, Event> events;
    std::map<std::string, std::int64_t> order;  // event id -> the order it was first saved in
    // What a walk of a series found: whether it ends, and then the starts of its occurrences (all
    // of them when `complete`, else the last alone; none when it has none), in the zone named.
    // Found when a query first needs it, so a series is walked once; dropped when the series
    // changes, and walked again when its zone is the device's and that has changed.
    struct Occurrences {
        std::string zone;
        bool ends = false;
        bool complete = false;
        std::vector<fnd::Date> starts;
    };
    std::unordered_map<std::string, Occurrences> seriesOccurrences;
    // Kept above the numbers in use. They serve both as row keys and, behind "E" or "C", as
    // identifiers.
    std::int64_t nextEvent = 1, nextCalendar = 1;
    CalendarAuthorizationStatus status = CalendarAuthorizationStatus::NotDetermined;
    bool answer = true;
    // Any value but `None` makes `saveEvent` fail with it before anything is validated or queued.
    EventStoreError failure = EventStoreError::None;
    int nextToken = 1;
    std::vector<std::weak_ptr<EventStore::Handle>> handles;

    static EventStoreState& shared() {
        // Allocated once and never deleted, so the pointer captured by the reset hook stays valid
        // for the life of the process.
        static EventStoreState* s = [] {
            auto* st = new EventStoreState;
            fnd::Sandbox::addResetHook([st] {
                std::lock_guard g(st->lock);
                st->reset();
                st->status = CalendarAuthorizationStatus::NotDetermined;
                st->answer = true;
                st->failure = EventStoreError::None;
            });
            return st;
        }();
        return *s;
    }

    // Forgets the data but not the registered handles, so their callbacks still work with the
    // store that is loaded next. Saves still waiting in live handles are discarded, as their
    // places belong to the old numbering.
    void reset() {
        for (auto& w : handles)
            if (auto h = w.lock()) h->takeWaiting();
        loaded = false;
        // Prepared statements belong to the connection, so they are released before it closes.
        statements.clear();
        db.close();
        calendars.clear();
        events.clear();
        order.clear();
        seriesOccurrences.clear();
        nextEvent = nextCalendar = 1;
    }

    // Opens the file and reads it once; false when it cannot be used (the store then holds
    // nothing and saves fail).
    bool load() {
        if (loaded) return db.isOpen();
        // Set before the attempt, so a file that cannot be opened is not tried again until a
        // reset; until then the open state of `db` gives the answer.
        loaded = true;
        const std::string path = EventStore::storePath();
        fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
        if (!db.open(path, store::sql::OpenMode::Create) ||
            !db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS calendars (seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL,"
                     " title TEXT, color TEXT, writable INTEGER, source TEXT);"
                     "CREATE TABLE IF NOT EXISTS events (seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL,"
                     " calendar TEXT, title TEXT, location TEXT, notes TEXT, url TEXT, start REAL, end REAL,"
                     " allDay INTEGER, zone TEXT, status INTEGER, availability INTEGER, rules TEXT, alarms TEXT,"
                     " attendees TEXT);")) {
            db.close();
            return false;
        }
        // The order matters: the first calendar in the vector is the default one.
        auto cals = db.prepare("SELECT seq, id, title, color, writable, source FROM calendars ORDER BY seq");
        cals.forEachRow([&](store::sql::Statement& s) {
            Calendar c;
            c.calendarIdentifier = std::string(s.columnText(1));
            c.title = std::string(s.columnText(2));
            c.color = colorFromText(s.columnText(3));
            c.allowsContentModifications = s.columnInt(4) != 0;
            c.source = std::string(s.columnText(5));
            // With rows 1 and 3 loaded, the next number is 4, so a gap left by a missing row is
            // not filled.
            nextCalendar = std::max(nextCalendar, s.columnInt(0) + 1);
            calendars.push_back(std::move(c));
        });
        // Needs no ordering, since each row's number goes into `order` and queries sort by it.
        auto evs = db.prepare("SELECT seq, id, calendar, title, location, notes, url, start, end, allDay, zone, status,"
                              " availability, rules, alarms, attendees FROM events");
        evs.forEachRow([&](store::sql::Statement& s) {
            Event e;
            e.eventIdentifier = std::string(s.columnText(1));
            e.calendarIdentifier = std::string(s.columnText(2));
            e.title = std::string(s.columnText(3));
            e.location = std::string(s.columnText(4));
            e.notes = std::string(s.columnText(5));
            e.url = std::string(s.columnText(6));
            e.startDate = fnd::Date{s.columnDouble(7)};
            e.endDate = fnd::Date{s.columnDouble(8)};
            e.allDay = s.columnInt(9) != 0;
            if (!s.isNull(10)) e.timeZone = std::string(s.columnText(10));
            // Availability starts at -1, unlike the status. Numbers outside the two ranges fall
            // back to a defined value instead of being cast.
            const auto status = s.columnInt(11), availability = s.columnInt(12);
            e.status = status >= 0 && status <= 3 ? EventStatus(status) : EventStatus::None;
            e.availability = availability >= -1 && availability <= 3 ? EventAvailability(availability)
                                                                       : EventAvailability::NotSupported;
            e.recurrenceRules = rulesFromText(s.columnText(13));
            e.alarms = alarmsFromText(s.columnText(14));
            e.attendees = attendeesFromText(s.columnText(15));
            order[e.eventIdentifier] = s.columnInt(0);
            nextEvent = std::max(nextEvent, s.columnInt(0) + 1);
            events[e.eventIdentifier] = std::move(e);
        });
        return true;
    }

    // The default calendar is made on first use, so that a new device has one.
    bool ensureDefaultCalendar() {
        if (!load()) return false;
        if (!calendars.empty()) return true;
        Calendar c;
        c.title = "日历";
        return insertCalendar(c);
    }

    bool insertCalendar(Calendar& c) {
        // The counter moves on only after the row is written, so a failed insert leaves the number
        // free for the next try.
        const std::int64_t seq = nextCalendar;
        c.calendarIdentifier = "C" + std::to_string(seq);
        auto s = db.prepare("INSERT INTO calendars (seq, id, title, color, writable, source) VALUES (?,?,?,?,?,?)");
        if (!s || !s.bindInt(1, seq) || !s.bindText(2, c.calendarIdentifier) || !s.bindText(3, c.title) ||
            !s.bindText(4, colorText(c.color)) || !s.bindInt(5, c.allowsContentModifications) || !s.bindText(6, c.source) ||
            !s.run())
            return false;
        ++nextCalendar;
        calendars.push_back(c);
        return true;
    }

    // The pointer leads into the vector, so it must not be kept past a change of `calendars` or
    // the release of the lock.
    const Calendar* calendar(const std::string& id) const {
        for (const auto& c : calendars)
            if (c.calendarIdentifier == id) return &c;
        return nullptr;
    }

    // Serves new and changed events alike: a stored event comes with its old number, so the insert
    // replaces its row rather than adding a second. The bind positions follow the column list, and
    // both must change together.
    bool write(const Event& e, std::int64_t seq) {
        auto h = statements.get(
            db, "INSERT OR REPLACE INTO events (seq, id, calendar, title, location, notes, url, start, end, allDay, zone,"
                " status, availability, rules, alarms, attendees) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        if (!h) return false;
        store::sql::Statement& s = *h;
        bool ok = s.bindInt(1, seq) && s.bindText(2, e.eventIdentifier) && s.bindText(3, e.calendarIdentifier) &&
                  s.bindText(4, e.title) && s.bindText(5, e.location) && s.bindText(6, e.notes) && s.bindText(7, e.url) &&
                  s.bindDouble(8, e.startDate.secondsSinceReference) && s.bindDouble(9, e.endDate.secondsSinceReference) &&
                  s.bindInt(10, e.allDay) && (e.timeZone ? s.bindText(11, *e.timeZone) : s.bindNull(11)) &&
                  s.bindInt(12, int(e.status)) && s.bindInt(13, int(e.availability)) &&
                  s.bindText(14, rulesText(e.recurrenceRules)) && s.bindText(15, alarmsText(e.alarms)) &&
                  s.bindText(16, attendeesText(e.attendees));
        return ok && s.run();
    }

    EventStoreError validate(const Event& e) const {
        const Calendar* c = calendar(e.calendarIdentifier);
        if (!c) return EventStoreError::NoCalendar;
        if (!c->allowsContentModifications) return EventStoreError::CalendarReadOnly;
        // Equal dates pass, so an event may have no length; `endsBefore` treats that case
        // separately.
        if (e.endDate < e.startDate) return EventStoreError::DatesInverted;
        return EventStoreError::None;
    }

    // The event's place in the store's order: its own when stored or waiting in the handle, else
    // a new one (and a new event its identifier).
    std::int64_t place(Event& e, EventStore::Handle* handle) {
        // An event that brings an identifier unknown to the store keeps it and gets only a number,
        // while one without is named after its number, 7 giving "E7". A number taken for a save
        // that then fails is not given back, which is harmless because only the order counts.
        if (!e.eventIdentifier.empty()) {
            if (auto it = order.find(e.eventIdentifier); it != order.end()) return it->second;
            if (auto* w = handle ? handle->findWaiting(e.eventIdentifier) : nullptr) return w->first;
        }
        const std::int64_t seq = nextEvent++;
        if (e.eventIdentifier.empty()) e.eventIdentifier = "E" + std::to_string(seq);
        return seq;
    }

    const Occurrences& occurrencesOf(const Event& series);

    void takeIn(Event e, std::int64_t seq) {
        // The dates, rules or zone may have changed, so the remembered occurrences no longer
        // apply.
        seriesOccurrences.erase(e.eventIdentifier);
        order[e.eventIdentifier] = seq;
        // Copied first, because the event that holds it is moved from on the next line.
        const std::string id = e.eventIdentifier;
        events[id] = std::move(e);
    }

    // Keeps the event (as given, attendees too); the caller holds the lock and has validated it.
    bool keep(Event& e) {
        const std::int64_t seq = place(e, nullptr);
        // Written before memory changes, so a failed write leaves the loaded events as they were.
        if (!write(e, seq)) return false;
        takeIn(e, seq);
        return true;
    }

    // Writes the handle's waiting events in one transaction and takes them in; none is kept when
    // that fails. Either way the handle has none waiting afterwards.
    bool commit(EventStore::Handle& handle) {
        std::vector<std::pair<std::int64_t, Event>> waiting = handle.takeWaiting();
        if (waiting.empty()) return true;
        store::sql::Transaction tx(db);
        bool ok = bool(tx);
        // After one failure `ok` stays false and the remaining events are not written.
        for (const auto& [seq, e] : waiting) ok = ok && write(e, seq);
        if (!ok || !tx.commit()) return false;
        // Memory follows only after the transaction has gone through, so queries do not see part
        // of a failed batch.
        for (auto& [seq, e] : waiting) takeIn(std::move(e), seq);
        return true;
    }

    std::vector<std::function<void()>> callbacks() {
        std::vector<std::function<void()>> out;
        // Drops the handles of destroyed stores, so the list does not keep growing as stores come
        // and go.
        handles.erase(std::remove_if(handles.begin(), handles.end(), [](auto& w) { return w.expired(); }), handles.end());
        for (auto& w : handles)
            if (auto h = w.lock())
                for (auto& [t, cb] : h->callbacks) out.push_back(cb);
        return out;
    }

    bool allowed() const { return status == CalendarAuthorizationStatus::Authorized; }
};

namespace {
// Call this only after releasing the store's lock: a callback that queries the store would
// otherwise block on it.
void notify(const std::vector<std::function<void()>>& callbacks) {
    for (const auto& cb : callbacks) cb();
}

// A wall time read in a zone lands within this of the instant it was taken from (an offset change
// moves it by less), so series are walked and skipped with this much slack.
constexpr double kSeriesSlack = 86400 * 2;

// Whether an occurrence [start, end) lies wholly before `from`; one without length that starts at
// `from` does not.
bool endsBefore(fnd::Date start, fnd::Date end, fnd::Date from) { return end <= from && !(end == start && start >= from); }

using SeriesWalk = RecurrenceRule::Walk;

// Uses the last of the event's rules and ignores any before it. The event must have at least one,
// which callers check first.
template <class Visit>
SeriesWalk walkSeries(const Event& e, std::optional<fnd::Date> near, Visit&& visit) {
    return e.recurrenceRules.back().walk(e.startDate, zoneOf(e), near, visit, kMaxOccurrences, e.allDay);
}

// The occurrences of one event that overlap [start, end); a series' starts are `known` (in order)
// or found by a walk.
void expand(const Event& e, fnd::Date start, fnd::Date end, const std::vector<fnd::Date>* known, std::vector<Event>& out) {
    const double duration = std::max(0.0, e.endDate.since(e.startDate));
    // Ranges are half open: an event from 9 to 10 does not overlap a query starting at 10, and one
    // starting exactly at the query's end is outside too. An event without length at 10 does
    // belong to a query starting at 10.
    auto overlaps = [&](fnd::Date s) { return s < end && !endsBefore(s, s.adding(duration), start); };
    if (e.recurrenceRules.empty()) {
        if (overlaps(e.startDate)) out.push_back(e);
        return;
    }
    // Starts arrive in ascending order, so the first one at or after the end finishes the search.
    // Earlier ones that miss the range are passed over and the walk goes on.
    auto visit = [&](fnd::Date s) {
        if (s >= end) return false;
        if (overlaps(s)) {
            Event occurrence = e;
            occurrence.startDate = s;
            occurrence.endDate = s.adding(duration);
            out.push_back(std::move(occurrence));
        }
        return true;
    };
    // The loop body is empty because `visit` does the work in the condition and ends the loop by
    // returning false.
    if (known) {
        for (auto it = known->begin(); it != known->end() && visit(*it); ++it) {
        }
        return;
    }
    // A series that began long before the range starts its walk near the range.
    if (walkSeries(e, start.adding(-duration - kSeriesSlack), visit) == SeriesWalk::Unreadable && overlaps(e.startDate))
        out.push_back(e);
}
}  // namespace

const EventStoreState::Occurrences& EventStoreState::occurrencesOf(const Event& series) {
    std::string zone = zoneOf(series).name();
    auto found = seriesOccurrences.find(series.eventIdentifier);
    // A hit needs the same zone as well as the same event, so a change of the device's zone leads
    // to a new walk.
    if (found != seriesOccurrences.end() && found->second.zone == zone) return found->second;
    Occurrences o;
    o.zone = std::move(zone);
    // Without an end nothing is walked: `ends` stays false and the list empty, and each query
    // walks the part it needs.
    if (series.recurrenceRules.back().recurrenceEnd) {
        // Once the list is full, its last slot is overwritten, so `back()` is the latest start
        // found. With 1500 occurrences, the 1024th slot ends up holding the 1500th.
        std::size_t count = 0;
        const SeriesWalk walked = walkSeries(series, std::nullopt, [&](fnd::Date s) {
            if (count++ < kKeptOccurrences) o.starts.push_back(s);
            else o.starts.back() = s;
            return true;
        });
        // The visitor never declines, so `Stopped` can only mean that the occurrence limit was
        // reached; the series is then treated as one whose end is unknown.
        o.ends = walked != SeriesWalk::Stopped;
        o.complete = o.ends && count <= kKeptOccurrences;
        // An incomplete list has a gap before its last entry and would make `expand` miss
        // occurrences. Only the last start is kept, enough to tell whether the series is over
        // before a query begins.
        if (walked == SeriesWalk::Unreadable) o.starts = {series.startDate};  // kept as a single event
        else if (!o.complete && !o.starts.empty()) o.starts = {o.starts.back()};
    }
    // Replaces an entry computed for another zone. The reference stays good while other series are
    // added, but not once this series is saved or removed.
    return seriesOccurrences.insert_or_assign(series.eventIdentifier, std::move(o)).first->second;
}

std::string EventStore::storePath() { return fnd::Sandbox::root() + "/Device/Calendar.sqlite"; }

std::shared_ptr<EventStore> EventStore::create() {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    std::shared_ptr<EventStore> store(new EventStore);
    store->handle_ = std::make_shared<Handle>();
    // The shared state holds the handle weakly, so the store remains its owner and its callbacks
    // end with it.
    st.handles.push_back(store->handle_);
    return store;
}

// Events still waiting for a commit are dropped with the handle and do not reach the file.
EventStore::~EventStore() = default;

CalendarAuthorizationStatus EventStore::authorizationStatus() {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    return st.status;
}

// Only the first request settles the status; once it is decided, later calls report it unchanged.
// The completion runs on the calling thread before this returns, with the lock already released.
void EventStore::requestAccess(const std::function<void(bool)>& completion) {
    auto& st = EventStoreState::shared();
    bool granted;
    {
        std::lock_guard g(st.lock);
        if (st.status == CalendarAuthorizationStatus::NotDetermined)
            st.status = st.answer ? CalendarAuthorizationStatus::Authorized : CalendarAuthorizationStatus::Denied;
        granted = st.allowed();
    }
    if (completion) completion(granted);
}

void EventStore::setAuthorizationStatus(CalendarAuthorizationStatus status) {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    st.status = status;
}

void EventStore::setAccessRequestAnswer(bool grant) {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    st.answer = grant;
}

void EventStore::setSaveFailure(EventStoreError error) {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    st.failure = error;
}

// The device's own way in: it checks neither the access status nor the failure set for saves,
// stores the attendees as given and writes at once.
bool EventStore::addDeviceEvent(Event& event) {
    auto& st = EventStoreState::shared();
    std::vector<std::function<void()>> toCall;
    {
        std::lock_guard g(st.lock);
        if (!st.ensureDefaultCalendar()) return false;
        // There is a first calendar here, because `ensureDefaultCalendar` has just succeeded.
        if (event.calendarIdentifier.empty()) event.calendarIdentifier = st.calendars.front().calendarIdentifier;
        if (st.validate(event) != EventStoreError::None || !st.keep(event)) return false;
        toCall = st.callbacks();
    }
    notify(toCall);
    return true;
}

std::vector<Calendar> EventStore::calendars() const {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    if (!st.allowed() || !st.ensureDefaultCalendar()) return {};
    return st.calendars;
}

std::optional<Calendar> EventStore::defaultCalendarForNewEvents() const {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    if (!st.allowed() || !st.ensureDefaultCalendar()) return std::nullopt;
    return st.calendars.front();
}

std::optional<Calendar> EventStore::calendarWithIdentifier(const std::string& id) const {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    if (!st.allowed() || !st.ensureDefaultCalendar()) return std::nullopt;
    if (const Calendar* c = st.calendar(id)) return *c;
    return std::nullopt;
}

bool EventStore::saveCalendar(Calendar& calendar) {
    auto& st = EventStoreState::shared();
    std::vector<std::function<void()>> toCall;
    {
        std::lock_guard g(st.lock);
        if (!st.allowed() || calendar.title.empty() || !st.ensureDefaultCalendar()) return false;
        // A known identifier updates that calendar; an empty or unknown one adds a new calendar,
        // and the identifier passed in is then replaced by a generated one.
        if (!calendar.calendarIdentifier.empty() && st.calendar(calendar.calendarIdentifier)) {
            auto s = st.db.prepare("UPDATE calendars SET title = ?, color = ?, writable = ?, source = ? WHERE id = ?");
            if (!s || !s.bindText(1, calendar.title) || !s.bindText(2, colorText(calendar.color)) ||
                !s.bindInt(3, calendar.allowsContentModifications) || !s.bindText(4, calendar.source) ||
                !s.bindText(5, calendar.calendarIdentifier) || !s.run())
                return false;
            for (auto& c : st.calendars)
                if (c.calendarIdentifier == calendar.calendarIdentifier) c = calendar;
        } else if (!st.insertCalendar(calendar)) {
            return false;
        }
        toCall = st.callbacks();
    }
    notify(toCall);
    return true;
}

std::vector<Event> EventStore::events(fnd::Date start, fnd::Date end, const std::vector<std::string>& calendarIds) const {
    auto& st = EventStoreState::shared();
    std::vector<Event> found;
    // Each found occurrence's start, the order its event was first saved in, and where it is.
    struct Place {
        fnd::Date start;
        std::int64_t seq;
        std::size_t at;
    };
    // Sorting these small records instead of the events avoids moving whole events about; each
    // event is moved once at the end.
    std::vector<Place> places;
    {
        std::lock_guard g(st.lock);
        if (!st.allowed() || !st.load()) return {};
        for (const auto& [id, e] : st.events) {
            if (!calendarIds.empty() &&
                std::find(calendarIds.begin(), calendarIds.end(), e.calendarIdentifier) == calendarIds.end())
                continue;
            // An event or series that ends before the range or starts after it needs no copy.
            const std::vector<fnd::Date>* known = nullptr;
            if (e.recurrenceRules.empty()) {
                if (e.startDate >= end || endsBefore(e.startDate, e.endDate, start)) continue;
            } else {
                // The first start that a walk computes may differ slightly from the stored date,
                // so the series is skipped only when it begins at least two days after the range's
                // end.
                if (e.startDate.adding(-kSeriesSlack) >= end) continue;
                const EventStoreState::Occurrences& o = st.occurrencesOf(e);
                const double duration = std::max(0.0, e.endDate.since(e.startDate));
                // A series is skipped as a whole when it has no occurrences or when its last one
                // ends before the range.
                if (o.ends && (o.starts.empty() || endsBefore(o.starts.back(), o.starts.back().adding(duration), start)))
                    continue;
                // The pointer leads into the remembered occurrences; that is sound because
                // `expand` does not change them and the lock is held throughout.
                if (o.complete) known = &o.starts;
            }
            // Marks where this event's occurrences begin in `found`, so that the loop below gives
            // them its number.
            const std::size_t before = found.size();
            expand(e, start, end, known, found);
            const std::int64_t seq = st.order[id];
            for (std::size_t i = before; i < found.size(); ++i) places.push_back({found[i].startDate, seq, i});
        }
    }
    // By start; ties keep the order the events were first saved in (and a series its own order).
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (a.start != b.start) return a.start < b.start;
        // Two events at 9:00 with numbers 3 and 5 come out in that order, and occurrences of one
        // series fall back to the order in which they were found.
        return a.seq != b.seq ? a.seq < b.seq : a.at < b.at;
    });
    std::vector<Event> out;
    out.reserve(found.size());
    for (const Place& p : places) out.push_back(std::move(found[p.at]));
    return out;
}

std::optional<Event> EventStore::eventWithIdentifier(const std::string& id) const {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    if (!st.allowed() || !st.load()) return std::nullopt;
    // Gives the event as saved; for a series that is the first start with its rules, not one of
    // the later occurrences.
    auto it = st.events.find(id);
    if (it == st.events.end()) return std::nullopt;
    return it->second;
}

bool EventStore::saveEvent(Event& event, Span span, EventStoreError* error) { return saveEvent(event, span, true, error); }

bool EventStore::saveEvent(Event& event, Span span, bool commit, EventStoreError* error) {
    auto& st = EventStoreState::shared();
    std::vector<std::function<void()>> toCall;
    auto failed = [&](EventStoreError e) {
        if (error) *error = e;
        return false;
    };
    {
        std::lock_guard g(st.lock);
        if (!st.allowed() || !st.ensureDefaultCalendar()) return failed(EventStoreError::InternalFailure);
        if (st.failure != EventStoreError::None) return failed(st.failure);
        if (auto e = st.validate(event); e != EventStoreError::None) return failed(e);
        // Works on a copy, so the caller's event is unchanged when a check or the write fails.
        Event kept = event;
        auto stored = st.events.find(event.eventIdentifier);
        if (stored != st.events.end()) {
            // Occurrences are not kept apart: a change to one of a series changes the series.
            if (span == Span::ThisEvent && !stored->second.recurrenceRules.empty())
                return failed(EventStoreError::InvalidSpan);
            // Attendees cannot be changed through a save: a stored event keeps those it has, and
            // one not yet stored gets none.
            kept.attendees = stored->second.attendees;
        } else {
            kept.attendees.clear();
        }
        // A committing save also goes through the waiting list, so it writes the handle's earlier
        // uncommitted events in the same transaction. If that fails, they are all dropped
        // together.
        handle_->wait(st.place(kept, handle_.get()), kept);
        if (commit && !st.commit(*handle_)) return failed(EventStoreError::InternalFailure);
        // The caller gets the identifier here, even without a commit, so that saving the same
        // event again finds its waiting copy.
        event.eventIdentifier = kept.eventIdentifier;
        event.attendees = kept.attendees;
        // An uncommitted save notifies nobody, since queries cannot see it yet.
        if (commit) toCall = st.callbacks();
    }
    if (error) *error = EventStoreError::None;
    notify(toCall);
    return true;
}

bool EventStore::commit() {
    auto& st = EventStoreState::shared();
    std::vector<std::function<void()>> toCall;
    {
        std::lock_guard g(st.lock);
        // Nothing to write counts as success, whatever the access status, and calls no callbacks.
        if (handle_->waiting.empty()) return true;
        if (!st.allowed() || !st.load()) {
            // When access is gone or the file cannot be used, the waiting events are discarded, so
            // a later commit will not write them.
            handle_->takeWaiting();
            return false;
        }
        if (!st.commit(*handle_)) return false;
        toCall = st.callbacks();
    }
    notify(toCall);
    return true;
}

// Takes effect at once, without waiting for a commit, and removes a recurring event with its whole
// series.
bool EventStore::removeEvent(const std::string& eventIdentifier) {
    auto& st = EventStoreState::shared();
    std::vector<std::function<void()>> toCall;
    {
        std::lock_guard g(st.lock);
        if (!st.allowed() || !st.load() || !st.events.count(eventIdentifier)) return false;
        auto s = st.db.prepare("DELETE FROM events WHERE id = ?");
        if (!s || !s.bindText(1, eventIdentifier) || !s.run()) return false;
        // The three maps share the identifier as their key and must stay in step; a leftover place
        // in `order` would be given to a later event with the same identifier.
        st.events.erase(eventIdentifier);
        st.order.erase(eventIdentifier);
        st.seriesOccurrences.erase(eventIdentifier);
        toCall = st.callbacks();
    }
    notify(toCall);
    return true;
}

int EventStore::registerChangeCallback(std::function<void()> callback) {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    // The counter is shared by all stores, so a token names one callback in the process, though it
    // can be removed only through the store that registered it.
    const int token = st.nextToken++;
    handle_->callbacks[token] = std::move(callback);
    return token;
}

// An unknown token does nothing. A change being announced on another thread has already copied its
// callbacks, so one may still be called shortly after this returns.
void EventStore::unregisterChangeCallback(int token) {
    auto& st = EventStoreState::shared();
    std::lock_guard g(st.lock);
    handle_->callbacks.erase(token);
}

}  // namespace dev
