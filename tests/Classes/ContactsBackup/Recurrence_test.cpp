// Recurrence rules as RRULE text: the forms the backups hold, libical's signed positions, rules
// that cannot be carried, and python3-dateutil as the peer that reads the written text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "BackupTestKit.h"
#include "ContactsBackup/EKEvent+Backup/EKEvent+Backup.h"
#include "Foundation/Sandbox.h"

using namespace backuptest;
using dev::RecurrenceFrequency;
using dev::RecurrenceRule;

namespace {
RecurrenceRule rule(RecurrenceFrequency f, std::vector<dev::RecurrenceDayOfWeek> days = {}) {
    RecurrenceRule r;
    r.frequency = f;
    r.daysOfTheWeek = std::move(days);
    return r;
}

std::string written(const RecurrenceRule& r, fnd::Date start, const char* zone = "UTC") {
    return BackupEvent::transformRecurrenceRule(&r, start, *fnd::TimeZone::named(zone)).value_or("(none)");
}
}  // namespace

TEST_F(DeviceZone, RulesAreWrittenInTheFormsBackupsHold) {
    const fnd::Date wednesday = utc(2013, 5, 8, 9, 30);  // day 128 of 2013
    RecurrenceRule until = rule(RecurrenceFrequency::Daily);
    until.recurrenceEnd = dev::RecurrenceEnd{utc(2013, 6, 1, 0, 0), 0};
    RecurrenceRule counted = rule(RecurrenceFrequency::Weekly, {{2, 0}, {6, 0}});
    counted.interval = 2;
    counted.recurrenceEnd = dev::RecurrenceEnd{std::nullopt, 10};
    struct Case {
        RecurrenceRule rule;
        const char* text;
    } cases[] = {
        {rule(RecurrenceFrequency::Weekly), "FREQ=WEEKLY;BYDAY=WE"},
        {rule(RecurrenceFrequency::Monthly), "FREQ=MONTHLY;BYMONTHDAY=8"},
        {rule(RecurrenceFrequency::Yearly), "FREQ=YEARLY;BYYEARDAY=128"},
        {rule(RecurrenceFrequency::Yearly, {{1, 2}}), "FREQ=YEARLY;BYDAY=2SU;BYMONTH=5"},
        {rule(RecurrenceFrequency::Monthly, {{2, -1}}), "FREQ=MONTHLY;BYDAY=-1MO"},  // the last Monday
        {until, "FREQ=DAILY;UNTIL=20130601T093000Z"},  // the end's day at the start's time
        {counted, "FREQ=WEEKLY;COUNT=10;INTERVAL=2;BYDAY=MO,FR"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.rule, wednesday), c.text);
    EXPECT_EQ(BackupEvent::transformRecurrenceRule(nullptr, wednesday, std::nullopt), std::nullopt);
}

TEST_F(DeviceZone, RulesReadBackAsTheyWereMeant) {
    auto read = [](const char* text) { return BackupEvent::mapRecvedRecurrenceRule(fnd::Value(text)); };
    auto weekly = read("FREQ=WEEKLY;BYDAY=WE");
    ASSERT_TRUE(weekly);
    EXPECT_EQ(weekly->daysOfTheWeek, (std::vector<dev::RecurrenceDayOfWeek>{{4, 0}}));
    auto yearly = read("FREQ=YEARLY;BYYEARDAY=128;WKST=SU");
    ASSERT_TRUE(yearly);
    EXPECT_TRUE(yearly->daysOfTheYear.empty());  // the writer's default goes again
    EXPECT_EQ(yearly->firstDayOfTheWeek, 0);
    auto last = read("FREQ=MONTHLY;BYDAY=-1MO,2TU");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->daysOfTheWeek, (std::vector<dev::RecurrenceDayOfWeek>{{2, -1}, {3, 2}}));
    auto until = read("FREQ=DAILY;UNTIL=20130601T093000Z");
    ASSERT_TRUE(until && until->recurrenceEnd && until->recurrenceEnd->endDate);
    EXPECT_EQ(*until->recurrenceEnd->endDate, utc(2013, 6, 1, 9, 30));
    // What a rule cannot carry restores a single event.
    for (const char* bad : {"garbage", "FREQ=HOURLY;INTERVAL=2", "FREQ=SECONDLY", ""}) EXPECT_FALSE(read(bad)) << bad;
    EXPECT_FALSE(BackupEvent::mapRecvedRecurrenceRule(fnd::Value(7)));
}

// Every written rule, read back and expanded by the calendar store, gives the occurrences that
// python3-dateutil finds in the written text.
TEST_F(DeviceZone, DateutilFindsTheStoresOccurrencesInEveryWrittenRule) {
    moveTo("UTC");
    const fnd::Date start = utc(2013, 2, 13, 9, 30);  // a Wednesday, day 44: the same day in leap years
    RecurrenceRule until = rule(RecurrenceFrequency::Daily);
    until.recurrenceEnd = dev::RecurrenceEnd{utc(2013, 2, 20), 0};
    RecurrenceRule weekdays = rule(RecurrenceFrequency::Monthly, {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    weekdays.setPositions = {-1};
    RecurrenceRule fortnight = rule(RecurrenceFrequency::Weekly, {{2, 0}, {6, 0}});
    fortnight.interval = 2;
    const RecurrenceRule rules[] = {
        rule(RecurrenceFrequency::Weekly),         rule(RecurrenceFrequency::Monthly),
        rule(RecurrenceFrequency::Yearly),         rule(RecurrenceFrequency::Monthly, {{2, -1}}),
        rule(RecurrenceFrequency::Yearly, {{1, 2}}), until, weekdays, fortnight,
    };
    auto store = dev::EventStore::create();
    const std::string in = fnd::Sandbox::tmp() + "/rules.txt", out = fnd::Sandbox::tmp() + "/peer.txt";
    std::ofstream list(in);
    std::vector<std::string> ours;
    for (const auto& r : rules) {
        const std::string text = written(r, start);
        auto back = BackupEvent::mapRecvedRecurrenceRule(fnd::Value(text));
        ASSERT_TRUE(back) << text;
        dev::Event e;
        e.title = text;
        e.startDate = start;
        e.endDate = start.adding(3600);
        e.timeZone = "UTC";
        e.recurrenceRules = {*back};
        e.calendarIdentifier = store->defaultCalendarForNewEvents()->calendarIdentifier;
        ASSERT_TRUE(store->saveEvent(e, dev::Span::FutureEvents));
        std::string line = text + " ";
        int n = 0;
        for (const auto& o : store->events(start, utc(2040, 1, 1)))
            if (o.eventIdentifier == e.eventIdentifier && n++ < 20) line += std::to_string(std::int64_t(o.startDate.unixTime())) + ",";
        ours.push_back(line);
        list << text << "\n";
        ASSERT_TRUE(store->removeEvent(e.eventIdentifier));
    }
    list.close();
    const std::string script =
        "import sys\nfrom datetime import datetime, timezone\nfrom dateutil.rrule import rrulestr\n"
        "start = datetime(2013, 2, 13, 9, 30, tzinfo=timezone.utc)\n"
        "for text in open(sys.argv[1]).read().split():\n"
        "    r = rrulestr(text, dtstart=start)\n"
        "    print(text + ' ' + ''.join('%d,' % int(d.timestamp()) for d in list(r[:20])))\n";
    std::ofstream(fnd::Sandbox::tmp() + "/peer.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + fnd::Sandbox::tmp() + "/peer.py " + in + " > " + out).c_str()), 0);
    std::ifstream peer(out);
    for (const auto& line : ours) {
        std::string theirs;
        std::getline(peer, theirs);
        EXPECT_EQ(line, theirs);
    }
}
