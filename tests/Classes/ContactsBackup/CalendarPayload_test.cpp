// The calendar payload: what a backup writes, and a restore of it into the store, duplicates
// skipped, alarms trimmed, failures reported.
#include <gtest/gtest.h>

#include "BackupTestKit.h"
#include "ContactsBackup/BKCalendarFormatter.h"
#include "ContactsBackup/Data+Extra.h"
#include "ContactsBackup/GlobalDictionary.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"

using namespace backuptest;
using namespace backup;

namespace {
// Turns the device's events into a payload with the shared formatter, restores that payload from a
// file and compares the store with what was there before. A test usually adds events, serializes,
// wipes the store and restores, in that order, since events left in place are skipped as
// duplicates. Three results are read together: the returned count, which includes skipped
// duplicates, eventInsert, which counts what was saved, and the error flag. The recorder is the
// formatter's delegate and keeps its callbacks as text, so their order and numbers can be compared
// in one go.
struct Recorder : BKCalendarFormatterDelegate {
    std::vector<std::string> calls;
    void failedParser(BKCalendarFormatter&) override { calls.push_back("failed"); }
    void startRecover(BKCalendarFormatter&, std::uint32_t total) override { calls.push_back("start " + std::to_string(total)); }
    void finishRecover(BKCalendarFormatter&, std::uint32_t index, std::uint32_t total, bool failed) override {
        calls.push_back("finish " + std::to_string(index) + "/" + std::to_string(total) + (failed ? " failed" : ""));
    }
};

class CalendarPayload : public DeviceZone {
protected:
    BKCalendarFormatter& formatter = BKCalendarFormatter::sharedBKCalendarFormatter();
    std::shared_ptr<dev::EventStore> store = dev::EventStore::create();
    Recorder recorder;

    void SetUp() override {
        DeviceZone::SetUp();
        formatter.setDelegate(&recorder);
    }
    // The formatter is shared and outlives the test, while the recorder dies with it. The delegate
    // is cleared before the base class drains the queue, so work that ends late finds no recorder
    // to call.
    void TearDown() override {
        formatter.setDelegate(nullptr);
        DeviceZone::TearDown();
    }

    // Changes the caller's event in place: an end that is unset or before the start becomes one
    // hour after the start, and the calendar is filled in. Copies made afterwards carry both.
    dev::Event& add(dev::Event& e, const std::string& calendar = {}) {
        if (e.endDate < e.startDate || e.endDate == fnd::Date{}) e.endDate = e.startDate.adding(3600);
        e.calendarIdentifier = calendar.empty() ? store->defaultCalendarForNewEvents()->calendarIdentifier : calendar;
        EXPECT_TRUE(dev::EventStore::addDeviceEvent(e));
        return e;
    }
    dev::Event event(const std::string& title, fnd::Date start) {
        dev::Event e;
        e.title = title;
        e.notes = "notes of " + title;
        e.startDate = start;
        e.timeZone = "Asia/Shanghai";
        return e;
    }
    std::string write(const fnd::Data& payload) {
        const std::string path = fnd::Sandbox::tmp() + "/calendar.bin";
        EXPECT_TRUE(fnd::FileManager::writeFile(path, payload));
        return path;
    }
    // Some paths leave err untouched, so a test sets it beforehand to the opposite of what it
    // expects.
    std::int32_t restore(const fnd::Data& payload, bool* err) {
        return formatter.recoverAllEventsWithFile(write(payload), err);
    }
    // One event per series, in the order of their first occurrences.
    std::vector<dev::Event> all() {
        std::vector<dev::Event> out;
        // A repeating event comes back once per occurrence, so later ones with a known identifier
        // are dropped. Events outside 2000 to 2030 are not seen, here or by wipe, so test dates
        // must stay inside.
        for (auto& e : store->events(utc(2000, 1, 1), utc(2030, 1, 1)))
            if (std::none_of(out.begin(), out.end(), [&](auto& o) { return o.eventIdentifier == e.eventIdentifier; }))
                out.push_back(std::move(e));
        return out;
    }
    // Walks a copy of the list, so removing does not disturb the loop. Calendars stay; only their
    // events go.
    void wipe() {
        for (const auto& e : all()) store->removeEvent(e.eventIdentifier);
    }
};
}  // namespace

TEST_F(CalendarPayload, HeadersOfAnEmptyDeviceAndOfAnEmptyCalendar) {
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Denied);
    EXPECT_TRUE(formatter.serialize().empty());  // no calendar: no payload at all
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    const fnd::Data payload = formatter.serialize();
    // Stops the test here if the payload is short, because the slice below would run past its end.
    ASSERT_GE(payload.size(), 16u);
    // Four 32-bit numbers, high byte first: 196, 2, 0 and 1. A payload that does not begin with
    // 196 is refused, and the third number, at offset 8, is the event count.
    EXPECT_EQ(fnd::Data(payload.begin(), payload.begin() + 16),
              (fnd::Data{0, 0, 0, 196, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(payload[16], 0);  // the calendar's tag, then its record, tag 1 and no event
    EXPECT_EQ(fnd::Data(payload.end() - 5, payload.end()), (fnd::Data{1, 0, 0, 0, 0}));
}

// A backup restored onto the device it came from finds every event there.
TEST_F(CalendarPayload, RestoringTwiceSavesNothingTheSecondTime) {
    dev::Calendar work;
    work.title = "工作";
    // Saved before the trip is added, which is filed under this calendar's identifier.
    ASSERT_TRUE(store->saveCalendar(work));
    dev::Event meeting = event("例会", at(*fnd::TimeZone::named("Asia/Shanghai"), 2013, 5, 8, 9, 30));
    meeting.recurrenceRules = {dev::RecurrenceRule{dev::RecurrenceFrequency::Weekly}};
    dev::Event birthday = event("生日", at(*fnd::TimeZone::named("Asia/Shanghai"), 2013, 5, 10));
    birthday.allDay = true, birthday.timeZone.reset();
    // 86399 seconds is 23:59:59, so the event ends within its own day; being set, this end is kept
    // by add.
    birthday.endDate = birthday.startDate.adding(86399);
    dev::Event trip = event("出差", utc(2014, 1, 2, 3, 4, 5));
    trip.attendees = {{"王五", "mailto:wang@example.com", dev::ParticipantStatus::Accepted, dev::ParticipantRole::Chair}};
    trip.alarms = {{std::nullopt, -900}};
    add(meeting), add(birthday), add(trip, work.calendarIdentifier);
    const fnd::Data payload = formatter.serialize();
    EXPECT_EQ(getUint32WithStart(payload, 8, true), 3u);

    bool err = true;
    // All three count as restored although eventInsert stays 0, because a duplicate is handled,
    // not failed.
    EXPECT_EQ(restore(payload, &err), 3);
    EXPECT_FALSE(err);
    EXPECT_EQ(formatter.eventInsert(), 0u);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"start 3", "finish 3/3"}));

    // Onto an empty device: every event comes back, the work one into its calendar of that title,
    // all saved together.
    wipe();
    // Three events with a single change callback show that the restore commits them in one go, not
    // one by one.
    int saves = 0;
    const int token = store->registerChangeCallback([&] { ++saves; });
    EXPECT_EQ(restore(payload, &err), 3);
    store->unregisterChangeCallback(token);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(formatter.eventInsert(), 3u);
    // Sorted by first occurrence: the meeting of 8 May 2013, the birthday of 10 May, then the trip
    // of January 2014. The indexes below rest on these dates.
    const auto back = all();
    ASSERT_EQ(back.size(), 3u);
    const dev::Event& b = back[1];
    EXPECT_EQ(b.title, "生日");
    EXPECT_TRUE(b.allDay);
    EXPECT_EQ(b.startDate, birthday.startDate);
    const dev::Event& t = back[2];
    EXPECT_EQ(t.calendarIdentifier, work.calendarIdentifier);
    EXPECT_TRUE(t.attendees.empty());  // the store takes no attendees from the app
    EXPECT_EQ(t.alarms, trip.alarms);
    EXPECT_EQ(back[0].recurrenceRules.size(), 1u);
}

TEST_F(CalendarPayload, DuplicatesAreTitleNotesTimesAndRule) {
    const fnd::TimeZone sh = *fnd::TimeZone::named("Asia/Shanghai");
    dev::Event once = event("牙医", at(sh, 2013, 6, 1, 10, 0));
    dev::Event daily = event("跑步", at(sh, 2013, 6, 1, 7, 0));
    daily.recurrenceRules = {dev::RecurrenceRule{dev::RecurrenceFrequency::Daily}};
    add(once), add(daily);
    const fnd::Data payload = formatter.serialize();
    wipe();
    dev::Event shifted = once;
    // Without its old identifier the copy goes in as an event of its own.
    shifted.eventIdentifier.clear();
    shifted.startDate = shifted.startDate.adding(60);  // a minute later: another appointment
    dev::Event laterSeries = daily;
    laterSeries.eventIdentifier.clear();
    // The copied end, 1 June 08:00, now lies before the start, so add moves it to 5 June 08:00 and
    // the series keeps its one-hour length.
    laterSeries.startDate = at(sh, 2013, 6, 5, 7, 0);  // the same series from another day
    add(shifted), add(laterSeries);
    bool err = true;
    EXPECT_EQ(restore(payload, &err), 2);
    // The dentist's appointment is saved because its start differs by a minute. The daily run is
    // skipped: same title, notes, time of day and rule, though it starts four days later.
    EXPECT_EQ(formatter.eventInsert(), 1u);
    // The shifted appointment, the later series and the one restored appointment.
    EXPECT_EQ(all().size(), 3u);
}

TEST_F(CalendarPayload, OfManyAlarmsTheFirstAndTheLastStay) {
    dev::Event e = event("提醒", utc(2013, 7, 1, 2));
    // The offsets are -900, -300, -3600 and -1800 seconds. Sorted from the nearest to the event,
    // -300 comes first and -3600 last, and the two between are dropped.
    for (double minutes : {15, 5, 60, 30}) e.alarms.push_back({std::nullopt, -60 * minutes});
    formatter.setDefaultValueOfEvent(e);
    EXPECT_EQ(e.alarms, (std::vector<dev::Alarm>{{std::nullopt, -300}, {std::nullopt, -3600}}));
    // Fixed moments sort after offsets, the earliest first: every order gives the same two.
    const dev::Alarm early{utc(2013, 6, 30), 0}, late{utc(2013, 7, 1), 0}, offset{std::nullopt, -600};
    // Both orders sort to offset, early, late, so early is the one in the middle that goes.
    for (auto alarms : {std::vector<dev::Alarm>{late, offset, early}, std::vector<dev::Alarm>{early, late, offset}}) {
        dev::Event f = event("x", utc(2013, 7, 1, 2));
        f.alarms = alarms;
        formatter.setDefaultValueOfEvent(f);
        ASSERT_EQ(f.alarms.size(), 2u);
        // Counted instead of compared by position, so this holds for either order of the two.
        EXPECT_TRUE(std::count(f.alarms.begin(), f.alarms.end(), offset) == 1 &&
                    std::count(f.alarms.begin(), f.alarms.end(), late) == 1);
    }
}

TEST_F(CalendarPayload, BadPayloadsAndFailedSavesAreReported) {
    dev::Event a = event("一", utc(2013, 1, 1, 1)), b = event("二", utc(2013, 1, 2, 1));
    add(a), add(b);
    const fnd::Data payload = formatter.serialize();
    wipe();

    bool err = false;
    fnd::Data foreign = payload;
    // The low byte of the leading 196, so the payload no longer opens with the expected number.
    foreign[3] = 195;
    EXPECT_EQ(restore(foreign, &err), 0);
    EXPECT_TRUE(err);
    EXPECT_EQ(recorder.calls.back(), "failed");

    // Cut inside the second event's record: the first stays saved, the restore reports failure.
    fnd::Data cut(payload.begin(), payload.end() - 20);
    err = false;
    // The answer is 0 even though one event was saved, so a caller cannot take 0 to mean that the
    // store is unchanged.
    EXPECT_EQ(restore(cut, &err), 0);
    EXPECT_TRUE(err);
    EXPECT_EQ(recorder.calls.back(), "finish 1/2 failed");
    EXPECT_EQ(all().size(), 1u);
    // The saved event would otherwise still be there in the cases below and spoil their count of
    // 0.
    wipe();

    // The first error is passed over: both events count as handled, the flag stays false, yet
    // nothing is stored. The second ends the restore with 0 and the flag set.
    struct Case {
        dev::EventStoreError error;
        std::int32_t answer;
        std::size_t saved;
    } cases[] = {{dev::EventStoreError::ReminderLocationsNotSupported, 2, 0}, {dev::EventStoreError::CalendarReadOnly, 0, 0}};
    for (const auto& c : cases) {
        dev::EventStore::setSaveFailure(c.error);
        EXPECT_EQ(restore(payload, &err), c.answer) << int(c.error);
        // The flag enters each round with the other value, true from the cut payload and then
        // false from the first case, so a restore that left it alone would show.
        EXPECT_EQ(err, c.answer == 0);
        // The failure is set for the whole store, not for one restore, and would reach later saves
        // if left on.
        dev::EventStore::setSaveFailure(dev::EventStoreError::None);
        EXPECT_EQ(all().size(), c.saved);
    }
    err = false;
    EXPECT_EQ(formatter.recoverAllEventsWithFile(fnd::Sandbox::tmp() + "/none.bin", &err), 0);
    EXPECT_FALSE(err);  // an unreadable file leaves the flag alone
}

TEST_F(CalendarPayload, TheCountIsAnnouncedOnTheMainThread) {
    dev::Event e = event("计数", utc(2013, 1, 1, 1));
    add(e);
    int announced = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("CalendarEventsCountDone", [&](const fnd::Notification&) { ++announced; });
    formatter.updateEventsCount();
    // Read before the drain: the flag is up from the call until the queued count has ended.
    EXPECT_TRUE(GlobalDictionary::objectForKey("KeyFetchSchedulesStatus").truth());
    fnd::DispatchQueue::drain();
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_GE(announced, 1);
    EXPECT_EQ(formatter.eventsCount(), 1u);
    EXPECT_TRUE(GlobalDictionary::objectForKey("KeyFetchSchedulesStatus").isNull());
}

// Another sandbox is another device: its count is of its own events, and a count of the one before
// that ends after the change is not taken for it.
TEST_F(CalendarPayload, ANewSandboxCountsOnlyItsOwnEvents) {
    dev::Event e = event("计数", utc(2013, 1, 1, 1));
    add(e);
    formatter.updateEventsCount();
    fnd::DispatchQueue::drain();
    ASSERT_EQ(formatter.eventsCount(), 1u);
    // Not drained, so this count of the old device is still pending when the sandbox changes.
    formatter.updateEventsCount();
    fnd::Sandbox::setRoot(fnd::Sandbox::tmp() + "/other-device");
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    // Fetched again after the move, as the screens would do, instead of using the fixture's
    // reference.
    BKCalendarFormatter& again = BKCalendarFormatter::sharedBKCalendarFormatter();
    fnd::DispatchQueue::drain();
    // The late count of the old device would have put 1 here.
    EXPECT_EQ(again.eventsCount(), 0u);
    EXPECT_TRUE(GlobalDictionary::objectForKey("KeyFetchSchedulesStatus").isNull());
}
