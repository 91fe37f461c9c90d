/*
 * Turns the device's calendar events into one payload and back, and keeps a running event count.
 * Backup, restore and count share one listing routine, which walks the store in time chunks and,
 * when it covers all calendars, publishes the count on the main thread. These three hold lock_
 * while they work, and the helpers they call rely on it instead of locking again. The store handle
 * has its own lock, since it can be replaced while other work runs. Restore reads the payload
 * section by section, saves events uncommitted and commits once at the end.
 */
#include "ContactsBackup/BKCalendarFormatter.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "ContactsBackup/BackupObject.h"
#include "ContactsBackup/Data+Extra.h"
#include "ContactsBackup/EKEvent+Backup/EKAlarm+Backup.h"
#include "ContactsBackup/EKEvent+Backup/EKCalendar+Backup.h"
#include "ContactsBackup/EKEvent+Backup/EKEvent+Backup.h"
#include "ContactsBackup/GlobalDictionary.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"
#include "UI/Application.h"

using namespace backup;

namespace {
constexpr std::uint32_t kPayloadMark = 196;
constexpr std::uint32_t kPayloadVersion = 2;
constexpr double kChunkSeconds = 126144000;    // 1,460 days: the longest span one store query covers
constexpr double kAheadSeconds = 126230400;    // 1,461 days after now
constexpr std::int32_t kSaveErrorTolerated = 20;
constexpr const char* kCountingKey = "KeyFetchSchedulesStatus";

fnd::Date listingStart() {
    fnd::DateComponents c;
    c.year = 2000, c.month = 1, c.day = 1;
    return fnd::Calendar(fnd::TimeZone::utc()).dateFromComponents(c);
}

// A null list and an empty one both give no identifiers, which the store query takes as every
// calendar.
std::vector<std::string> identifiers(const std::vector<dev::Calendar>* calendars) {
    std::vector<std::string> ids;
    if (calendars)
        for (const auto& c : *calendars) ids.push_back(c.calendarIdentifier);
    return ids;
}
}  // namespace

BKCalendarFormatter& BKCalendarFormatter::sharedBKCalendarFormatter() {
    // Lives for the process: background counts may still run when it ends.
    static BKCalendarFormatter* shared = new BKCalendarFormatter;
    // The first use in another sandbox (another device) asks and counts again, as a new one would.
    if (shared->startOverAsked_.exchange(false)) shared->askAccessAndCount();
    return *shared;
}

BKCalendarFormatter::BKCalendarFormatter() {
    store_ = watchedStore();
    // The count is of one sandbox's events: a count still running for the one before is dropped
    // and nothing of it is shown in the next.
    fnd::Sandbox::addResetHook([this] {
        // Moved on first, so a count already queued for the main thread finds its generation
        // outdated and leaves the cleared values alone.
        ++sandboxGeneration_;
        eventsCount_ = 0;
        GlobalDictionary::removeObjectForKey(kCountingKey);
        startOverAsked_ = true;
    });
    fnd::NotificationCenter::defaultCenter().addObserver(ui::ApplicationDidBecomeActiveNotification,
                                                         [this](const fnd::Notification&) { updateEventsCount(); });
    askAccessAndCount();
}

void BKCalendarFormatter::askAccessAndCount() {
    // The store is replaced whether access was granted or not, so later queries go through a
    // handle made after the answer. The count below does not wait for that answer.
    dev::EventStore::requestAccess([this](bool) { replaceStore(); });
    updateEventsCount();
}

std::shared_ptr<dev::EventStore> BKCalendarFormatter::watchedStore() {
    auto st = dev::EventStore::create();
    // A wipe removes events one by one: the changes before the count starts share it.
    st->registerChangeCallback([this] {
        // Only the change that turns the flag from false to true queues a count. Fifty removals
        // before that count starts therefore cost one listing, not fifty.
        if (!recountAsked_.exchange(true)) updateEventsCount();
    });
    return st;
}

void BKCalendarFormatter::replaceStore() {
    // Built before the lock is taken, so storeLock_ is held for the swap alone and readers of the
    // handle hardly wait.
    auto fresh = watchedStore();
    std::lock_guard g(storeLock_);
    store_ = std::move(fresh);
}

// Hands out a shared copy, so a caller in the middle of its work keeps its handle alive when
// replaceStore swaps in another. Work that needs one consistent handle should call this once and
// keep the result.
std::shared_ptr<dev::EventStore> BKCalendarFormatter::store() const {
    std::lock_guard g(storeLock_);
    return store_;
}

std::optional<dev::Calendar> BKCalendarFormatter::getAvailableCalendar() const { return store()->defaultCalendarForNewEvents(); }

// Covers the span in consecutive queries of at most kChunkSeconds. A span of 10,000 days takes
// seven: six of 1,460 days and a last one of 1,240. An end at or before the start gives an empty
// list without a query.
std::vector<dev::Event> BKCalendarFormatter::getEventsWithStart(fnd::Date start, fnd::Date end,
                                                                const std::vector<dev::Calendar>* calendars,
                                                                bool updateCalendar) {
    const auto st = store();
    const std::vector<std::string> ids = identifiers(calendars);
    std::vector<dev::Event> result;
    std::set<std::string> met;
    fnd::Date chunkStart = start;
    double remaining = end.since(start);
    while (remaining > 0) {
        const fnd::Date chunkEnd = chunkStart.adding(std::min(remaining, kChunkSeconds));
        for (auto& e : st->events(chunkStart, chunkEnd, ids)) {
            // Occurrences of a series share an identifier, and an event across a chunk border can
            // be met twice; the first one met stays. Events without an identifier cannot be told
            // apart this way, so they are all kept.
            if (!e.eventIdentifier.empty() && !met.insert(e.eventIdentifier).second) continue;
            // Notes each calendar once, when one of its events is kept. A calendar without events
            // in the span is therefore not noted.
            if (updateCalendar &&
                std::none_of(marrayCalendars_.begin(), marrayCalendars_.end(),
                             [&](const dev::Calendar& c) { return c.calendarIdentifier == e.calendarIdentifier; }))
                if (auto c = st->calendarWithIdentifier(e.calendarIdentifier)) marrayCalendars_.push_back(*c);
            result.push_back(std::move(e));
        }
        remaining -= chunkEnd.since(chunkStart);
        chunkStart = chunkEnd;
    }
    return result;
}

// Rewrites marrayCalendars_ without locking, so with updateCalendar the caller should hold lock_.
// Taking it here would deadlock, because the backup, restore and count already hold this
// non-recursive mutex when they call.
std::vector<dev::Event> BKCalendarFormatter::getAllEventsWithCalendars(const std::vector<dev::Calendar>* calendars,
                                                                       bool updateCalendar, bool updateEventsCount) {
    if (updateCalendar) marrayCalendars_.clear();
    // Read before the listing, which may take long: a sandbox change during it must make the
    // result below count as outdated.
    const std::uint64_t generation = sandboxGeneration_;
    std::vector<dev::Event> all =
        getEventsWithStart(listingStart(), fnd::Clock::now().adding(kAheadSeconds), calendars, updateCalendar);
    // Only a listing of all calendars gives the device's total; a filtered one must not overwrite
    // it.
    if (!calendars) {
        const auto count = std::uint32_t(all.size());
        fnd::DispatchQueue::main()->async([this, count, updateEventsCount, generation] {
            if (generation != sandboxGeneration_) return;
            eventsCount_ = count;
            // A backup or restore listing refreshes the number but leaves the key set, since a
            // count queued by updateEventsCount may still be due.
            if (updateEventsCount) GlobalDictionary::removeObjectForKey(kCountingKey);
            fnd::NotificationCenter::defaultCenter().post("CalendarEventsCountDone");
        });
    }
    return all;
}

// The key is set at once on the calling thread, while lock_ is taken only on the background queue.
// Store callbacks can thus call this during a backup or restore; the count simply waits its turn.
void BKCalendarFormatter::updateEventsCount() {
    GlobalDictionary::setObject(fnd::Value(true), kCountingKey);
    fnd::DispatchQueue::global()->async([this] {
        std::lock_guard g(lock_);
        // Cleared before the listing, not after: a change that arrives while events are being read
        // may be missed by this count and must be able to queue another.
        recountAsked_ = false;
        getAllEventsWithCalendars(nullptr, false, true);
    });
}

// Writes a 12-byte header with a zero total, then the calendar sections, and fills in the total
// last, when the events written are known.
fnd::Data BKCalendarFormatter::serialize() {
    std::lock_guard g(lock_);
    fnd::Data bytes;
    appendUint32(bytes, kPayloadMark, true);
    appendUint32(bytes, kPayloadVersion, true);
    appendUint32(bytes, 0, true);
    replaceStore();
    const fnd::Value* table = &calendarParaIdTable();
    // One listing serves every section: a calendar's events are its share of it, in its order.
    std::vector<dev::Event> all = getAllEventsWithCalendars(nullptr, true, false);
    const auto progressTotal = std::uint32_t(all.size());
    std::unordered_map<std::string, std::vector<dev::Event*>> byCalendar;
    // The map holds pointers into `all`, so that vector must not grow or be reordered from here
    // until the sections are written.
    for (auto& e : all) byCalendar[e.calendarIdentifier].push_back(&e);
    std::vector<dev::Calendar> calendars = store()->calendars();
    // When the store lists no calendars, those noted during the listing above stand in for them.
    if (calendars.empty()) calendars = marrayCalendars_;
    std::uint32_t sum = 0, eventIndex = 0;
    if (!calendars.empty()) {
        appendUint32(bytes, std::uint32_t(calendars.size()), true);
        for (std::size_t i = 0; i < calendars.size(); ++i) {
            // Indexing creates an empty list for a calendar without events, so it still gets its
            // record and an event count of 0.
            const std::vector<dev::Event*>& events = byCalendar[calendars[i].calendarIdentifier];
            appendUINT8(bytes, 0);
            const fnd::Data record = BackupCalendar(calendars[i]).serializeInfo(table);
            bytes.insert(bytes.end(), record.begin(), record.end());
            appendUINT8(bytes, 1);
            appendUint32(bytes, std::uint32_t(events.size()), true);
            // Counts only events under a calendar that is written. It can be lower than
            // progressTotal, which counts the whole listing, and a restore measures its success
            // against this sum.
            sum += std::uint32_t(events.size());
            for (dev::Event* e : events) {
                const fnd::Data block = BackupEvent(*e).serializeBlock(table);
                bytes.insert(bytes.end(), block.begin(), block.end());
                if (delegate_) delegate_->serialize(*this, ++eventIndex, progressTotal);
            }
            if (delegate_) delegate_->serializeCalendar(*this, std::uint32_t(i + 1), std::uint32_t(calendars.size()));
        }
    }
    // Still only the header, so there was no calendar to write.
    if (bytes.size() == 12) return {};
    // Overwrites the total at offset 8, highest byte first: a sum of 300 becomes 0, 0, 1, 44.
    for (int b = 0; b < 4; ++b) bytes[8 + b] = std::uint8_t(sum >> (24 - 8 * b));
    return bytes;
}

// Reads the header, then one section per calendar, and stops at the first section that cannot be
// read or placed. Success is judged at the end by comparing the events processed with the header's
// total.
std::int32_t BKCalendarFormatter::recoverAllEventsWithFile(const std::string& path, bool* err) {
    std::int32_t answer = 0;
    {
        std::lock_guard g(lock_);
        eventInsert_ = 0;
        std::optional<fnd::Data> file = fnd::FileManager::readFile(path);
        if (file) {
            const std::span<const std::uint8_t> data(*file);
            if (delegate_) delegate_->startParser(*this);
            // A file too short for the mark gives no value, which also differs from kPayloadMark.
            // The size test then guarantees the read of the total at offset 8.
            if (getUint32WithStart(data, 0, true) != kPayloadMark || data.size() < 12) {
                invokeFailedParser();
                if (err) *err = true;
            } else {
                const std::uint32_t total = *getUint32WithStart(data, 8, true);
                if (delegate_) delegate_->startRecover(*this, total);
                // A section needs bytes after the calendar count, so a file under 20 bytes is
                // taken to have no calendars. It then succeeds only if its total is 0.
                const std::uint32_t calendarCount = data.size() >= 20 ? *getUint32WithStart(data, 12, true) : 0;
                // Listed once, before anything is saved. Events are compared with what the device
                // held at the start, so two equal events inside the payload do not suppress each
                // other.
                const std::vector<dev::Event> present = getAllEventsWithCalendars(nullptr, true, false);
                std::size_t pos = calendarCount == 0 ? 12 : 16;
                std::uint32_t index = 0, sections = 0;
                while (sections < calendarCount && pos < data.size()) {
                    if (data[pos] != 0) break;
                    ++pos;
                    dev::Calendar read;
                    const std::uint64_t used = BackupCalendar(read).deserializeInfo(data.subspan(pos));
                    if (used == 0) break;
                    pos += std::size_t(used);
                    if (pos >= data.size() || data[pos] != 1) break;
                    ++pos;
                    if (pos < data.size()) {
                        // Into the calendar of the same title where the device has one, else
                        // into the default calendar for new events.
                        std::optional<dev::Calendar> target = existedCalendar(read);
                        if (!target) target = getAvailableCalendar();
                        if (!target) break;
                        const std::uint64_t n =
                            parserEventsWithRemainData(data.subspan(pos), &*target, false, total, &index, present);
                        // A section that was read takes at least the four bytes of its event
                        // count, so 0 can only mean failure.
                        if (n == 0) break;
                        pos += std::size_t(n);
                    }
                    ++sections;
                    if (delegate_) delegate_->endRecoverWithCalIndex(*this, sections, calendarCount);
                }
                // What was saved before a failure is kept too; events the store could not keep
                // were not restored.
                bool failed = index < total;
                // Runs after an early stop too, which is what keeps the events saved up to then.
                // If the commit itself fails, none of them count as inserted.
                if (!store()->commit()) {
                    eventInsert_ = 0;
                    failed = true;
                }
                invokeFinishRecoverWithIndex(index, total, failed);
                if (err) *err = failed;
                answer = failed ? 0 : std::int32_t(index);
            }
        }
    }
    // Reached even when the file could not be read, so the shown count is refreshed after every
    // attempt.
    updateEventsCount();
    return answer;
}

std::uint64_t BKCalendarFormatter::parserEventsWithRemainData(std::span<const std::uint8_t> data,
                                                              const dev::Calendar* calendar, bool newCalendar,
                                                              std::uint32_t total, std::uint32_t* index,
                                                              const std::vector<dev::Event>& events) {
    std::optional<dev::Calendar> cal = calendar ? std::optional<dev::Calendar>(*calendar) : getAvailableCalendar();
    const auto count = getUint32WithStart(data, 0, true);
    if (!count || !cal) return 0;
    const auto st = store();
    // The events already there, by what makes an event the same as one of them.
    std::set<DuplicateKey> present;
    // Keys are built once into a set, so each event read costs one lookup instead of a comparison
    // with every event on the device.
    if (!newCalendar)
        for (const auto& old : events) present.insert(duplicateKeyWithEvent(old));
    std::size_t pos = 4;
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (pos >= data.size()) return 0;
        // Raised before the work so that the delegate sees indexes from 1, and taken back on
        // failure so that the caller's total covers only events fully handled. A failed event gets
        // beginRecover without endRecover.
        ++*index;
        if (delegate_) delegate_->beginRecover(*this, *index, total);
        dev::Event e;
        e.calendarIdentifier = cal->calendarIdentifier;
        const std::uint64_t used = BackupEvent(e).deserializeBlock(data.subspan(pos));
        if (used == 0) {
            --*index;
            return 0;
        }
        pos += std::size_t(used);
        // The key is taken from the event as read, before the defaults below can change its time
        // zone.
        const bool duplicate = !newCalendar && present.count(duplicateKeyWithEvent(e)) > 0;
        if (!duplicate) {
            setDefaultValueOfEvent(e);
            dev::EventStoreError error = dev::EventStoreError::None;
            // The restore commits its events together once it ends.
            if (!st->saveEvent(e, dev::Span::FutureEvents, false, &error) && int(error) > 0 &&
                int(error) != kSaveErrorTolerated) {
                --*index;
                return 0;
            }
            ++eventInsert_;
        }
        if (delegate_) delegate_->endRecover(*this, *index, total);
    }
    return pos;
}

void BKCalendarFormatter::invokeFailedParser() {
    if (delegate_) delegate_->failedParser(*this);
}

void BKCalendarFormatter::invokeFinishRecoverWithIndex(std::uint32_t index, std::uint32_t total, bool failed) {
    if (delegate_) delegate_->finishRecover(*this, index, total, failed);
}

namespace {
// Only the last rule is turned into text. An event without rules gives no value, which never
// equals a text, so a single event and a series cannot match.
std::optional<std::string> comparedRuleText(const dev::Event& e) {
    if (e.recurrenceRules.empty()) return std::nullopt;
    std::optional<fnd::TimeZone> zone;
    if (e.timeZone) zone = fnd::TimeZone::named(*e.timeZone);
    return BackupEvent::transformRecurrenceRule(&e.recurrenceRules.back(), e.startDate, zone);
}
}  // namespace

bool BKCalendarFormatter::hasSameRecurrenceRuleWithEventOld(const dev::Event& oldEvent, const dev::Event& newEvent) const {
    return comparedRuleText(oldEvent) == comparedRuleText(newEvent);
}

std::string BKCalendarFormatter::getTimeFromDate(fnd::Date date) const { return std::to_string(millisecondsSince1970(date)); }

// The all-day flag has no influence on the result.
std::string BKCalendarFormatter::getEventTimeWithDate(fnd::Date date, bool, bool isRecurrent) const {
    if (!isRecurrent) return getTimeFromDate(date);
    // The time of day alone, as (UTC midnight of the day) - date in milliseconds, a number that
    // backups already compare by.
    const fnd::Date midnight = fnd::Calendar(fnd::TimeZone::utc()).startOfDay(date);
    // The difference is zero or negative, so it goes through a signed integer first: converting a
    // negative double straight to unsigned is undefined. A start at 09:30 UTC gives -34,200,000,
    // written as 18446744073675351616. Changing this form would break the match with keys made the
    // old way.
    return std::to_string(std::uint64_t(std::int64_t(std::trunc(midnight.since(date) * 1000))));
}

// Location, URL, alarms and calendar are left out. An event that differs from one on the device
// only in these counts as a duplicate, and a restore skips it.
std::string BKCalendarFormatter::getFingerprintWithEvent(const dev::Event& e) const {
    const bool recurrent = !e.recurrenceRules.empty();
    return e.title + e.notes + getEventTimeWithDate(e.startDate, e.allDay, recurrent) +
           getEventTimeWithDate(e.endDate, e.allDay, recurrent);
}

BKCalendarFormatter::DuplicateKey BKCalendarFormatter::duplicateKeyWithEvent(const dev::Event& event) const {
    return {getFingerprintWithEvent(event), comparedRuleText(event)};
}

bool BKCalendarFormatter::isSameWithOldEvent(const dev::Event& oldEvent, const dev::Event& newEvent) const {
    return duplicateKeyWithEvent(oldEvent) == duplicateKeyWithEvent(newEvent);
}

void BKCalendarFormatter::setDefaultValueOfEvent(dev::Event& e) const {
    // All-day events are left without a zone.
    if (!e.allDay && !e.timeZone) e.timeZone = fnd::TimeZone::defaultTimeZone().name();
    if (e.alarms.size() < 3) return;
    // Sorting a copy finds the two ends while the event's own alarms keep their order.
    std::vector<dev::Alarm> sorted = e.alarms;
    std::sort(sorted.begin(), sorted.end(), [](const dev::Alarm& a, const dev::Alarm& b) { return compareAlarm(a, b) < 0; });
    const dev::Alarm first = sorted.front(), last = sorted.back();
    // Removes by value, so alarms equal to either end stay as well. Of A, B and C in alarm order,
    // B goes; of A, A and C, all three stay.
    std::erase_if(e.alarms, [&](const dev::Alarm& a) { return !isEqual(a, first) && !isEqual(a, last); });
}

// Call with lock_ held, since the fallback listing rewrites marrayCalendars_.
std::optional<dev::Calendar> BKCalendarFormatter::existedCalendar(const dev::Calendar& calendar) {
    const auto st = store();
    std::vector<dev::Calendar> calendars = st->calendars();
    if (calendars.empty()) {
        getAllEventsWithCalendars(nullptr, true, false);
        calendars = marrayCalendars_;
    }
    const std::optional<dev::Calendar> standard = st->defaultCalendarForNewEvents();
    // Without a default calendar, or with one that names no source, there is nothing to match
    // against. The restore then tries the default calendar itself.
    if (!standard || standard->source.empty()) return std::nullopt;
    // The first match wins when several calendars share the title.
    for (const auto& c : calendars)
        if (c.title == calendar.title && c.allowsContentModifications && c.source == standard->source) return c;
    return std::nullopt;
}

void BKCalendarFormatter::setDefaultValueOfCalendar(dev::Calendar& calendar) const {
    if (calendar.title.empty()) calendar.title = "无标题的日历";
}

// Unlike the fingerprint, this uses the full start and end times for a series too, so the same
// series found from another first day gives a different string.
std::string BKCalendarFormatter::getEventIdentifierStringWithEvent(const dev::Event& e) const {
    return e.title + e.notes + getTimeFromDate(e.startDate) + getTimeFromDate(e.endDate);
}

bool BKCalendarFormatter::mergeEventOld(dev::Event& oldEvent, const dev::Event& newEvent) const {
    bool changed = false;
    // Assigns only on a difference, so `changed` stays false when both events already agree.
    auto take = [&](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    take(oldEvent.allDay, newEvent.allDay);
    take(oldEvent.availability, newEvent.availability);
    // An empty new value also wins: an old location is cleared when the new event has none. The
    // zone and URL below follow the same rule.
    if (!oldEvent.location.empty() || !newEvent.location.empty()) take(oldEvent.location, newEvent.location);
    if (oldEvent.timeZone || newEvent.timeZone) take(oldEvent.timeZone, newEvent.timeZone);
    if (!oldEvent.url.empty() || !newEvent.url.empty()) take(oldEvent.url, newEvent.url);
    // Alarms are only added; those known to the old event alone stay. Each addition is seen by the
    // next test, so an alarm repeated in the new event is added once.
    for (const auto& alarm : newEvent.alarms)
        if (std::none_of(oldEvent.alarms.begin(), oldEvent.alarms.end(), [&](const dev::Alarm& a) { return isEqual(a, alarm); })) {
            oldEvent.alarms.push_back(alarm);
            changed = true;
        }
    return changed;
}
