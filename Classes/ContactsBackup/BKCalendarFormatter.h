#pragma once
// The calendar backup: every event of the device's calendars as one payload, and a payload's
// events back into the calendar store, skipping those already there. It also keeps the number of
// events the backup screens show, and announces it ("CalendarEventsCountDone").
//
// Payload (integers big-endian): 196, 2, the event total, the calendar count; then per calendar
// tag 0, its record, tag 1, its event count and its event blocks (EKEvent+Backup.h). With no
// calendar the payload is empty. Recurring events are written once per series.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Device/EventStore.h"
#include "Foundation/Value.h"

class BKCalendarFormatter;

// Progress of a backup or a restore, on the thread that runs it. Indexes count from 1.
class BKCalendarFormatterDelegate {
public:
    virtual ~BKCalendarFormatterDelegate() = default;
    virtual void serialize(BKCalendarFormatter&, std::uint32_t /*eventIndex*/, std::uint32_t /*total*/) {}
    virtual void serializeCalendar(BKCalendarFormatter&, std::uint32_t /*index*/, std::uint32_t /*total*/) {}
    virtual void startParser(BKCalendarFormatter&) {}
    virtual void failedParser(BKCalendarFormatter&) {}
    virtual void startRecover(BKCalendarFormatter&, std::uint32_t /*total*/) {}
    virtual void beginRecover(BKCalendarFormatter&, std::uint32_t /*eventIndex*/, std::uint32_t /*total*/) {}
    virtual void endRecover(BKCalendarFormatter&, std::uint32_t /*eventIndex*/, std::uint32_t /*total*/) {}
    virtual void endRecoverWithCalIndex(BKCalendarFormatter&, std::uint32_t /*calIndex*/, std::uint32_t /*total*/) {}
    // At the end of a restore that read the header; `failed` when fewer events were processed
    // than the payload holds.
    virtual void finishRecover(BKCalendarFormatter&, std::uint32_t /*eventIndex*/, std::uint32_t /*total*/, bool /*failed*/) {}
};

class BKCalendarFormatter {
public:
    // The process-wide formatter, made on first use: it asks for calendar access, counts the
    // events in the background and counts again whenever the application becomes active.
    static BKCalendarFormatter& sharedBKCalendarFormatter();

    // The payload of every calendar; empty when there is none (no access, or no calendar).
    fnd::Data serialize();
    // Restores the payload file's events into the store. The number of events processed, 0 on
    // failure; `err` (when given) is set when the file is not a payload or not every event was
    // processed, cleared on success, and left alone when the file cannot be read. Events saved
    // before a failure stay saved.
    std::int32_t recoverAllEventsWithFile(const std::string& path, bool* err);

    // Every event from 2000-01-01 to four years ahead, one per series (its first occurrence), in
    // the calendars given (null: all). With updateCalendar the calendars met are noted; a listing
    // of all calendars also stores the count (on the main thread), posts "CalendarEventsCountDone"
    // and, with updateEventsCount, clears "KeyFetchSchedulesStatus".
    std::vector<dev::Event> getAllEventsWithCalendars(const std::vector<dev::Calendar>* calendars, bool updateCalendar,
                                                      bool updateEventsCount);
    std::vector<dev::Event> getEventsWithStart(fnd::Date start, fnd::Date end, const std::vector<dev::Calendar>* calendars,
                                               bool updateCalendar);
    // Sets "KeyFetchSchedulesStatus" and counts every event on a background queue.
    void updateEventsCount();

    std::uint32_t eventsCount() const { return eventsCount_; }
    void setEventsCount(std::uint32_t count) { eventsCount_ = count; }
    // Events the last restore saved.
    std::uint32_t eventInsert() const { return eventInsert_; }
    std::shared_ptr<dev::EventStore> store() const;
    BKCalendarFormatterDelegate* delegate() const { return delegate_; }
    void setDelegate(BKCalendarFormatterDelegate* delegate) { delegate_ = delegate; }

    std::optional<dev::Calendar> getAvailableCalendar() const;

    // Duplicates: the same recurrence rule and the same fingerprint (title, notes, start and end;
    // for a series only the UTC time of day of its start and end, so that a series found from
    // another first day matches).
    bool isSameWithOldEvent(const dev::Event& oldEvent, const dev::Event& newEvent) const;
    // What the test above compares: the fingerprint and the rule's text (none without a rule).
    using DuplicateKey = std::pair<std::string, std::optional<std::string>>;
    DuplicateKey duplicateKeyWithEvent(const dev::Event& event) const;
    bool hasSameRecurrenceRuleWithEventOld(const dev::Event& oldEvent, const dev::Event& newEvent) const;
    std::string getFingerprintWithEvent(const dev::Event& event) const;
    std::string getEventTimeWithDate(fnd::Date date, bool isAllDay, bool isRecurrent) const;
    std::string getTimeFromDate(fnd::Date date) const;

    // Before saving: a timed event without zone gets the default zone; of three or more alarms the
    // first and the last in alarm order stay.
    void setDefaultValueOfEvent(dev::Event& event) const;

    // Reads one section's events (after its tag 1) into the calendar (null: the default one),
    // testing each against `events` unless the calendar is new. The bytes read, 0 on failure.
    // The events are saved without commit: the store's commit keeps them.
    std::uint64_t parserEventsWithRemainData(std::span<const std::uint8_t> data, const dev::Calendar* calendar,
                                             bool newCalendar, std::uint32_t total, std::uint32_t* index,
                                             const std::vector<dev::Event>& events);
    void invokeFailedParser();
    void invokeFinishRecoverWithIndex(std::uint32_t index, std::uint32_t total, bool failed);

    // A writable calendar of the store with the same title and the default calendar's source.
    std::optional<dev::Calendar> existedCalendar(const dev::Calendar& calendar);
    void setDefaultValueOfCalendar(dev::Calendar& calendar) const;
    std::string getEventIdentifierStringWithEvent(const dev::Event& event) const;
    // Takes over the new event's all-day flag, availability, location, zone, URL and missing
    // alarms; true when the old event changed.
    bool mergeEventOld(dev::Event& oldEvent, const dev::Event& newEvent) const;

    BKCalendarFormatter(const BKCalendarFormatter&) = delete;
    BKCalendarFormatter& operator=(const BKCalendarFormatter&) = delete;

private:
    BKCalendarFormatter();
    // What a new formatter does: asks for calendar access and counts the events.
    void askAccessAndCount();
    void replaceStore();
    // A store handle whose changes (this app's, another app's, a reset of the device) start a new
    // count, so that the count shown follows the device as the contact count does.
    std::shared_ptr<dev::EventStore> watchedStore();

    mutable std::mutex lock_;          // held by a backup, a restore and a count
    mutable std::mutex storeLock_;     // guards store_ alone
    std::shared_ptr<dev::EventStore> store_;
    std::vector<dev::Calendar> marrayCalendars_;
    BKCalendarFormatterDelegate* delegate_ = nullptr;
    std::atomic<std::uint32_t> eventsCount_{0};
    std::atomic<std::uint32_t> eventInsert_{0};
    std::atomic<bool> recountAsked_{false};  // a count for a change waits to start
    std::atomic<std::uint64_t> sandboxGeneration_{0};  // moves on with each new sandbox
    std::atomic<bool> startOverAsked_{false};           // a new sandbox began since the last use
};
