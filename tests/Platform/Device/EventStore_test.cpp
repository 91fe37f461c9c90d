#include <gtest/gtest.h>

#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Foundation/Calendar.h"
#include "Foundation/ISO8601.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"

using namespace dev;

namespace {
Event at(double start, double length = 3600) {
    Event e;
    e.title = "x";
    e.startDate = fnd::Date{start};
    e.endDate = fnd::Date{start + length};
    e.timeZone = "UTC";
    return e;
}
}  // namespace

TEST(EventStore, AccessSavesAndTheirErrors) {
    auto store = EventStore::create();
    EXPECT_TRUE(store->calendars().empty());  // not yet allowed
    EventStore::requestAccess([](bool granted) { EXPECT_TRUE(granted); });
    ASSERT_EQ(store->calendars().size(), 1u);
    const std::string standard = store->defaultCalendarForNewEvents()->calendarIdentifier;
    Calendar shared;
    shared.title = "共享";
    shared.allowsContentModifications = false;
    ASSERT_TRUE(store->saveCalendar(shared));
    int heard = 0;
    store->registerChangeCallback([&] { ++heard; });

    struct Case {
        std::string calendar;
        double length;
        EventStoreError error;
    } cases[] = {
        {"", 60, EventStoreError::NoCalendar},
        {shared.calendarIdentifier, 60, EventStoreError::CalendarReadOnly},
        {standard, -60, EventStoreError::DatesInverted},
    };
    for (const auto& c : cases) {
        Event e = at(1000, c.length);
        e.calendarIdentifier = c.calendar;
        EventStoreError error = EventStoreError::None;
        EXPECT_FALSE(store->saveEvent(e, Span::ThisEvent, &error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(heard, 0);

    // The app cannot set attendees; the device's invitations keep theirs.
    Event mine = at(1000);
    mine.calendarIdentifier = standard;
    mine.attendees = {{"A", "mailto:a@example.com"}};
    ASSERT_TRUE(store->saveEvent(mine, Span::ThisEvent));
    EXPECT_TRUE(mine.attendees.empty());
    Event invitation = at(5000);
    invitation.attendees = {{"B", "mailto:b@example.com", ParticipantStatus::Pending, ParticipantRole::Chair}};
    ASSERT_TRUE(EventStore::addDeviceEvent(invitation));
    EXPECT_EQ(heard, 2);

    // Kept across launches, with the identifiers they were given.
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Authorized);
    auto again = EventStore::create();
    EXPECT_EQ(again->calendars().size(), 2u);
    EXPECT_EQ(again->eventWithIdentifier(invitation.eventIdentifier)->attendees, invitation.attendees);
    EXPECT_EQ(again->events(fnd::Date{0}, fnd::Date{10000}).size(), 2u);
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Denied);
    EXPECT_TRUE(again->events(fnd::Date{0}, fnd::Date{10000}).empty());
}

// A series is one event: every occurrence has its identifier, and a range query finds those
// that overlap it, in the rule's zone.
TEST(EventStore, SeriesExpandIntoOccurrences) {
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Authorized);
    auto store = EventStore::create();
    const double start = 83 * 86400 + 43200;  // 2001-03-25 07:00 in New York
    Event daily = at(start, 1800);
    daily.timeZone = "America/New_York";
    daily.recurrenceRules = {*RecurrenceRule::fromRRule("FREQ=DAILY;COUNT=40")};
    ASSERT_TRUE(EventStore::addDeviceEvent(daily));
    const auto all = store->events(fnd::Date{start - 86400}, fnd::Date{start + 86400 * 60});
    ASSERT_EQ(all.size(), 40u);
    for (const auto& o : all) EXPECT_EQ(o.eventIdentifier, daily.eventIdentifier);
    // The wall time holds across the daylight-saving change of 2001-04-01.
    EXPECT_DOUBLE_EQ(all[39].startDate.since(all[0].startDate), 39 * 86400.0 - 3600);
    EXPECT_EQ(store->events(fnd::Date{start + 86400 * 2 - 100}, fnd::Date{start + 86400 * 3 - 200}).size(), 1u);
}

// A series' end is a moment: it is compared with each occurrence's moment, not with its wall
// time read as UTC (2024-01-07 09:00 in Shanghai is 01:00Z; in New York 14:00Z).
TEST(EventStore, SeriesEndAtTheirEndMomentInEveryZone) {
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Authorized);
    auto store = EventStore::create();
    struct Case {
        const char* zone;
        double start;  // 2024-01-05 09:00 there
        const char* rule;
        std::size_t occurrences;
    } cases[] = {
        {"Asia/Shanghai", 726109200, "FREQ=DAILY;UNTIL=20240107T050000Z", 3},
        {"Asia/Shanghai", 726109200, "FREQ=DAILY;UNTIL=20240107T005959Z", 2},
        {"America/New_York", 726156000, "FREQ=DAILY;UNTIL=20240107T100000Z", 2},
        {"America/New_York", 726156000, "FREQ=DAILY;UNTIL=20240107T140000Z", 3},
        {"UTC", 726138000, "FREQ=DAILY;UNTIL=20240107T090000Z", 3},
    };
    for (const auto& c : cases) {
        Event daily = at(c.start);
        daily.timeZone = c.zone;
        daily.recurrenceRules = {*RecurrenceRule::fromRRule(c.rule)};
        ASSERT_TRUE(EventStore::addDeviceEvent(daily));
        std::size_t n = 0;
        for (const auto& o : store->events(fnd::Date{c.start - 86400}, fnd::Date{c.start + 86400 * 30}))
            n += o.eventIdentifier == daily.eventIdentifier;
        EXPECT_EQ(n, c.occurrences) << c.zone << " " << c.rule;
        store->removeEvent(daily.eventIdentifier);
    }
}

// An all-day series ends with a day: its occurrence on that day is in. The day is the end's own
// day on the device, except that a UTC midnight (the form rule text gives the end in) is that
// UTC day in every zone, also west of UTC where it falls on the evening before.
TEST(EventStore, AllDaySeriesEndOnTheDayTheirEndNames) {
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Authorized);
    auto store = EventStore::create();
    struct Case {
        const char* zone;
        const char* end;  // the rule's end, in ISO 8601
        std::size_t occurrences;  // of a daily series from 5 January
    } cases[] = {
        {"America/New_York", "2024-01-07T00:00:00Z", 3},
        {"America/New_York", "2024-01-07T00:00:00-05:00", 3},
        {"America/New_York", "2024-01-07T23:59:59-05:00", 3},
        {"America/New_York", "2024-01-06T18:00:00-05:00", 2},
        {"Pacific/Honolulu", "2024-01-07T00:00:00Z", 3},
        {"Asia/Shanghai", "2024-01-07T00:00:00Z", 3},
        {"Asia/Shanghai", "2024-01-07T00:00:00+08:00", 3},
        {"Asia/Shanghai", "2024-01-06T23:59:59+08:00", 2},
    };
    for (const auto& c : cases) {
        const fnd::TimeZone zone = *fnd::TimeZone::named(c.zone);
        fnd::TimeZone::setDefaultTimeZone(zone);
        fnd::DateComponents day;
        day.year = 2024, day.month = 1, day.day = 5;
        Event e;
        e.title = "x";
        e.allDay = true;
        e.startDate = fnd::Calendar(zone).dateFromComponents(day);
        e.endDate = e.startDate.adding(86399);
        RecurrenceRule daily;
        daily.recurrenceEnd = RecurrenceEnd{*fnd::parseISO8601(c.end, zone), 0};
        e.recurrenceRules = {daily};
        ASSERT_TRUE(EventStore::addDeviceEvent(e));
        std::size_t n = 0;
        for (const auto& o : store->events(e.startDate, e.startDate.adding(86400 * 30))) n += o.eventIdentifier == e.eventIdentifier;
        EXPECT_EQ(n, c.occurrences) << c.zone << " " << c.end;
        store->removeEvent(e.eventIdentifier);
    }
    fnd::TimeZone::resetToMachineZone();
}

// Saves without commit wait in their handle, unseen, until a commit writes them together; the
// other handles hear of them once.
TEST(EventStore, SavesWithoutCommitWaitForTheCommit) {
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Authorized);
    auto store = EventStore::create(), other = EventStore::create();
    int heard = 0;
    other->registerChangeCallback([&] { ++heard; });
    const std::string standard = store->defaultCalendarForNewEvents()->calendarIdentifier;
    auto saved = [&](Event& e, bool commit) {
        e.calendarIdentifier = standard;
        return store->saveEvent(e, Span::FutureEvents, commit);
    };
    const fnd::Date from{0}, to{100000};

    Event first = at(1000), second = at(2000), third = at(3000);
    ASSERT_TRUE(saved(first, false) && saved(second, false));
    EXPECT_FALSE(first.eventIdentifier.empty());
    EXPECT_NE(first.eventIdentifier, second.eventIdentifier);
    first.title = "改";
    ASSERT_TRUE(saved(first, false));  // the same event again: still one
    Event broken = at(4000, -10);
    EventStoreError error = EventStoreError::None;
    EXPECT_FALSE(store->saveEvent(broken, Span::FutureEvents, false, &error));
    EXPECT_EQ(error, EventStoreError::NoCalendar);
    EXPECT_TRUE(store->events(from, to).empty());
    EXPECT_EQ(heard, 0);

    ASSERT_TRUE(store->commit());
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(other->events(from, to).size(), 2u);
    EXPECT_EQ(other->eventWithIdentifier(first.eventIdentifier)->title, "改");
    EXPECT_TRUE(store->commit());  // nothing waits
    EXPECT_EQ(heard, 1);

    // A save with commit takes the waiting ones along; a handle let go drops its waiting ones.
    ASSERT_TRUE(saved(third, false));
    Event fourth = at(5000);
    ASSERT_TRUE(saved(fourth, true));
    EXPECT_EQ(heard, 2);
    {
        auto brief = EventStore::create();
        Event lost = at(6000);
        lost.calendarIdentifier = standard;
        ASSERT_TRUE(brief->saveEvent(lost, Span::FutureEvents, false));
    }
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Authorized);
    EXPECT_EQ(EventStore::create()->events(from, to).size(), 4u);
}

// A range query finds a series' occurrences wherever the range falls: before, within and after
// the series, beyond the occurrences the store keeps at hand, and after the series changed.
TEST(EventStore, RangeQueriesFindTheOccurrencesOfEverySeries) {
    EventStore::setAuthorizationStatus(CalendarAuthorizationStatus::Authorized);
    auto store = EventStore::create();
    const double day = 86400, start = 1000 * day + 36000;
    auto found = [&](const Event& series, double fromDay, double toDay) {
        const fnd::Date first = series.startDate;
        std::vector<double> starts;
        for (const auto& o : store->events(first.adding(fromDay * day), first.adding(toDay * day)))
            if (o.eventIdentifier == series.eventIdentifier) starts.push_back(o.startDate.since(first) / day);
        return starts;
    };
    struct Case {
        const char* rule;
        double fromDay, toDay;
        std::vector<double> starts;  // in days after the first
    } cases[] = {
        {"FREQ=DAILY;COUNT=10", -10, -0.5, {}},
        {"FREQ=DAILY;COUNT=10", 5, 6.5, {5, 6}},
        {"FREQ=DAILY;COUNT=10", 9.5, 20, {}},  // the last one ends at 9 days and an hour
        {"FREQ=DAILY;COUNT=2000", 1499.99, 1500.5, {1500}},
        {"FREQ=DAILY;COUNT=2000", 1998.5, 2010, {1999}},
        {"FREQ=WEEKLY", 700, 707, {700}},
    };
    for (const auto& c : cases) {
        Event series = at(start);
        series.recurrenceRules = {*RecurrenceRule::fromRRule(c.rule)};
        ASSERT_TRUE(EventStore::addDeviceEvent(series));
        EXPECT_EQ(found(series, c.fromDay, c.toDay), c.starts) << c.rule << " " << c.fromDay;
        EXPECT_EQ(found(series, c.fromDay, c.toDay), c.starts) << c.rule << " " << c.fromDay << ", asked again";
    }

    Event series = at(start);
    series.recurrenceRules = {*RecurrenceRule::fromRRule("FREQ=DAILY;COUNT=10")};
    ASSERT_TRUE(EventStore::addDeviceEvent(series));
    EXPECT_EQ(found(series, 7, 8), std::vector<double>{7});
    series.recurrenceRules = {*RecurrenceRule::fromRRule("FREQ=DAILY;COUNT=3")};
    ASSERT_TRUE(store->saveEvent(series, Span::FutureEvents));
    EXPECT_TRUE(found(series, 7, 8).empty());
    series.recurrenceRules = {*RecurrenceRule::fromRRule("FREQ=DAILY;INTERVAL=7")};
    ASSERT_TRUE(store->saveEvent(series, Span::FutureEvents));
    EXPECT_EQ(found(series, 7, 8), std::vector<double>{7});
    ASSERT_TRUE(store->removeEvent(series.eventIdentifier));
    EXPECT_TRUE(found(series, 7, 8).empty());

    // A floating series keeps its wall time in whatever zone the device is in: across New York's
    // change to summer time on 2001-04-01 its occurrences move an hour.
    fnd::TimeZone::setDefaultTimeZone(fnd::TimeZone::utc());
    Event floating = at(83 * day + 43200);  // 2001-03-25 12:00 UTC
    floating.timeZone.reset();
    floating.recurrenceRules = {*RecurrenceRule::fromRRule("FREQ=DAILY;COUNT=10")};
    ASSERT_TRUE(EventStore::addDeviceEvent(floating));
    EXPECT_EQ(found(floating, 8.5, 9.5), std::vector<double>{9});
    fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named("America/New_York"));
    EXPECT_EQ(found(floating, 8.5, 9.5), std::vector<double>{9 - 1 / 24.0});
    fnd::TimeZone::resetToMachineZone();
}

TEST(AddressBook, EveryFieldSurvivesTheFileAndFailedSavesKeepNothing) {
    auto book = AddressBook::create();
    Person p;
    p.firstName = "三", p.lastName = "张", p.prefix = "Dr.", p.suffix = "Jr.", p.nickname = "小张";
    p.organization = "公司", p.department = "研发", p.jobTitle = "工程师", p.note = "备注";
    p.emails.addValue("a@example.com", kWorkLabel);
    p.urls.addValue("http://example.com", kHomeLabel);
    p.dates.addValue(fnd::Date{389836800.5}, kPersonAnniversaryLabel);
    p.addresses.addValue({{kPersonAddressStreetKey, "1 Road"}, {kPersonAddressZIPKey, "100000"}}, kHomeLabel);
    const RecordID id = book->addPerson(p);
    ASSERT_TRUE(book->save());
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    auto again = AddressBook::create();
    Person back = *again->personWithRecordId(id);
    EXPECT_TRUE(back.modificationDate.has_value());
    back.modificationDate.reset();
    p.recordId = id;
    EXPECT_EQ(back, p);

    AddressBook::setSaveFailure(true);
    Person q;
    q.firstName = "Lost";
    again->addPerson(q);
    EXPECT_FALSE(again->save());
    AddressBook::setSaveFailure(false);
    EXPECT_EQ(AddressBook::create()->personCount(), 1u);
}
