#include <gtest/gtest.h>

#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Foundation/Sandbox.h"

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
