// Recurrence rules as RRULE text: the forms the backups hold, libical's signed positions, rules
// that cannot be carried, and python3-dateutil as the peer that reads the written text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "BackupTestKit.h"
#include "ContactsBackup/EKEvent+Backup/EKEvent+Backup.h"
#include "Foundation/Format.h"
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

// The occurrences the calendar store gives `e` once saved, up to `horizon` and at most `most`:
// moments, or for an all-day event its days in `zone`.
std::string storeOccurrences(dev::EventStore& store, dev::Event e, const fnd::TimeZone& zone, fnd::Date horizon, int most) {
    e.eventIdentifier.clear();
    e.calendarIdentifier = store.defaultCalendarForNewEvents()->calendarIdentifier;
    EXPECT_TRUE(store.saveEvent(e, dev::Span::FutureEvents));
    std::string out;
    int n = 0;
    for (const auto& o : store.events(e.startDate, horizon)) {
        if (o.eventIdentifier != e.eventIdentifier || n++ >= most) continue;
        if (e.allDay) {
            const fnd::DateComponents c = fnd::Calendar(zone).components(o.startDate);
            out += fnd::format("%04d%02d%02d,", {c.year, c.month, c.day});
        } else {
            out += std::to_string(std::int64_t(o.startDate.unixTime())) + ",";
        }
    }
    store.removeEvent(e.eventIdentifier);
    return out;
}

// A row of a table compared with the peer: what it is, the occurrences the store gives the event
// and those it gives the event a backup record brings back.
struct Row {
    std::string what, device, restored;
};

// The event a backup record of `e` brings back.
dev::Event restored(dev::Event e) {
    const fnd::Data record = BackupEvent(e).serializeInfo(nullptr, nullptr);
    dev::Event back;
    EXPECT_EQ(BackupEvent(back).deserializeInfo(record), record.size());
    return back;
}

// The lines python3 prints running `script` over `input` (given as its first argument).
std::vector<std::string> peerLines(const std::string& name, const std::string& script, const std::string& input) {
    const std::string base = fnd::Sandbox::tmp() + "/" + name;
    std::ofstream(base + ".py") << script;
    std::ofstream(base + ".in") << input;
    EXPECT_EQ(std::system(("/usr/bin/python3 " + base + ".py " + base + ".in > " + base + ".out").c_str()), 0);
    std::ifstream out(base + ".out");
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}
}  // namespace

TEST_F(DeviceZone, RulesAreWrittenInTheFormsBackupsHold) {
    const fnd::Date wednesday = utc(2013, 5, 8, 9, 30);  // day 128 of 2013
    RecurrenceRule until = rule(RecurrenceFrequency::Daily);
    until.recurrenceEnd = dev::RecurrenceEnd{utc(2013, 6, 1, 0, 0), 0};
    RecurrenceRule untilNoon = rule(RecurrenceFrequency::Daily);
    untilNoon.recurrenceEnd = dev::RecurrenceEnd{utc(2013, 6, 1, 12, 0), 0};
    RecurrenceRule monthDay = rule(RecurrenceFrequency::Yearly);
    monthDay.daysOfTheMonth = {20};
    RecurrenceRule counted = rule(RecurrenceFrequency::Weekly, {{2, 0}, {6, 0}});
    counted.interval = 2;
    counted.recurrenceEnd = dev::RecurrenceEnd{std::nullopt, 10};
    struct Case {
        RecurrenceRule rule;
        const char* text;
    } cases[] = {
        {rule(RecurrenceFrequency::Weekly), "FREQ=WEEKLY;BYDAY=WE"},
        {rule(RecurrenceFrequency::Monthly), "FREQ=MONTHLY;BYMONTHDAY=8"},
        // Day 128 would be 7 May in leap years: the text without lists means the start's date.
        {rule(RecurrenceFrequency::Yearly), "FREQ=YEARLY"},
        // The second Sunday of the year; days of the month without months are the start's month's.
        {rule(RecurrenceFrequency::Yearly, {{1, 2}}), "FREQ=YEARLY;BYDAY=2SU"},
        {monthDay, "FREQ=YEARLY;BYMONTHDAY=20;BYMONTH=5"},
        {rule(RecurrenceFrequency::Monthly, {{2, -1}}), "FREQ=MONTHLY;BYDAY=-1MO"},  // the last Monday
        {untilNoon, "FREQ=DAILY;UNTIL=20130601T093000Z"},  // the end's day at the start's time
        {until, "FREQ=DAILY;UNTIL=20130601T000000Z"},  // ... unless an occurrence lies between the two
        {counted, "FREQ=WEEKLY;COUNT=10;INTERVAL=2;BYDAY=MO,FR"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.rule, wednesday), c.text);
    EXPECT_EQ(written(rule(RecurrenceFrequency::Yearly), utc(2013, 2, 13, 9, 30)), "FREQ=YEARLY;BYYEARDAY=44");
    EXPECT_EQ(BackupEvent::transformRecurrenceRule(nullptr, wednesday, std::nullopt), std::nullopt);
}

TEST_F(DeviceZone, RulesReadBackAsTheyWereMeant) {
    auto read = [](const char* text) { return BackupEvent::mapRecvedRecurrenceRule(fnd::Value(text)); };
    auto weekly = read("FREQ=WEEKLY;BYDAY=WE");
    ASSERT_TRUE(weekly);
    EXPECT_EQ(weekly->daysOfTheWeek, (std::vector<dev::RecurrenceDayOfWeek>{{4, 0}}));
    auto yearly = read("FREQ=YEARLY;BYYEARDAY=60;WKST=SU");
    ASSERT_TRUE(yearly);
    EXPECT_EQ(yearly->daysOfTheYear, std::vector<int>{60});
    EXPECT_EQ(yearly->firstDayOfTheWeek, 1);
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

// A record's yearly rule whose one list is the start's own day of the year is the form earlier
// backups gave every yearly rule without lists: it comes back as the start's date every year.
// Any other single day of the year stays.
TEST_F(DeviceZone, TheStartsOwnDayOfTheYearIsTheEarlierYearlyForm) {
    moveTo("UTC");
    struct Case {
        int yearDay;
        std::vector<int> back;
    } cases[] = {{128, {}}, {60, {60}}};
    for (const auto& c : cases) {
        dev::Event e;
        e.title = "x";
        e.startDate = utc(2013, 5, 8, 9, 30);  // day 128
        e.endDate = e.startDate.adding(3600);
        e.timeZone = "UTC";
        RecurrenceRule r = rule(RecurrenceFrequency::Yearly);
        r.daysOfTheYear = {c.yearDay};
        e.recurrenceRules = {r};
        const fnd::Data record = BackupEvent(e).serializeInfo(nullptr, nullptr);
        dev::Event back;
        ASSERT_EQ(BackupEvent(back).deserializeInfo(record), record.size());
        ASSERT_EQ(back.recurrenceRules.size(), 1u);
        EXPECT_EQ(back.recurrenceRules[0].daysOfTheYear, c.back) << c.yearDay;
    }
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
    std::ostringstream list;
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
        ours.push_back(text + " " + storeOccurrences(*store, e, fnd::TimeZone::utc(), utc(2040, 1, 1), 20));
        list << text << "\n";
    }
    const std::vector<std::string> peer = peerLines("peer",
        "import sys\nfrom datetime import datetime, timezone\nfrom dateutil.rrule import rrulestr\n"
        "start = datetime(2013, 2, 13, 9, 30, tzinfo=timezone.utc)\n"
        "for text in open(sys.argv[1]).read().split():\n"
        "    r = rrulestr(text, dtstart=start)\n"
        "    print(text + ' ' + ''.join('%d,' % int(d.timestamp()) for d in list(r[:20])))\n",
        list.str());
    EXPECT_EQ(peer, ours);
}

// A table of rules the device's model holds, in seven zones, starting in 2024 and in 2044 (and
// running into the 2060s): the calendar store's occurrences, python3-dateutil's reading of the
// written text (with the start in Python's zoneinfo, which keeps daylight-saving time past 2037),
// and the occurrences of the event a backup record brings back must all be the same.
TEST_F(DeviceZone, EveryRuleKeepsItsOccurrencesThroughTheTextAndBack) {
    struct Rule {
        const char* what;
        bool allDay;
        std::function<RecurrenceRule(fnd::Date start, const fnd::TimeZone& zone)> make;
    };
    auto ending = [](RecurrenceRule r, fnd::Date end) {
        r.recurrenceEnd = dev::RecurrenceEnd{end, 0};
        return r;
    };
    auto counted = [](RecurrenceRule r, int n) {
        r.recurrenceEnd = dev::RecurrenceEnd{std::nullopt, n};
        return r;
    };
    auto wallDaysLater = [](fnd::Date s, const fnd::TimeZone& z, int days, int seconds) {
        fnd::DateComponents c = fnd::Calendar(z).components(s);
        c.day += days;
        c.hour = 0, c.minute = 0, c.second = seconds, c.nanosecond = 0;
        return fnd::Calendar(z).dateFromComponents(c);
    };
    const std::vector<Rule> rules = {
        {"daily, ending 4 h before the third", false,
         [&](fnd::Date s, auto&) { return ending(rule(RecurrenceFrequency::Daily), s.adding(2 * 86400 - 4 * 3600)); }},
        {"daily, ending at the third", false,
         [&](fnd::Date s, auto&) { return ending(rule(RecurrenceFrequency::Daily), s.adding(2 * 86400)); }},
        {"daily, ending 4 h after the third", false,
         [&](fnd::Date s, auto&) { return ending(rule(RecurrenceFrequency::Daily), s.adding(2 * 86400 + 4 * 3600)); }},
        {"weekly, ending an hour before the sixth", false,
         [&](fnd::Date s, auto&) { return ending(rule(RecurrenceFrequency::Weekly), s.adding(5 * 7 * 86400 - 3600)); }},
        {"every other week, Tuesday and Sunday, weeks from Sunday", false,
         [&](fnd::Date, auto&) {
             RecurrenceRule r = counted(rule(RecurrenceFrequency::Weekly, {{3, 0}, {1, 0}}), 8);
             r.interval = 2;
             r.firstDayOfTheWeek = 1;
             return r;
         }},
        {"every other week, Tuesday and Sunday", false,
         [&](fnd::Date, auto&) {
             RecurrenceRule r = counted(rule(RecurrenceFrequency::Weekly, {{3, 0}, {1, 0}}), 8);
             r.interval = 2;
             return r;
         }},
        {"yearly on day 60", false,
         [&](fnd::Date, auto&) {
             RecurrenceRule r = counted(rule(RecurrenceFrequency::Yearly), 6);
             r.daysOfTheYear = {60};
             return r;
         }},
        {"yearly every Monday", false, [&](fnd::Date, auto&) { return counted(rule(RecurrenceFrequency::Yearly, {{2, 0}}), 20); }},
        {"yearly on the 15th", false,
         [&](fnd::Date, auto&) {
             RecurrenceRule r = counted(rule(RecurrenceFrequency::Yearly), 14);
             r.daysOfTheMonth = {15};
             return r;
         }},
        {"yearly on Friday the 13th", false,
         [&](fnd::Date, auto&) {
             RecurrenceRule r = counted(rule(RecurrenceFrequency::Yearly, {{6, 0}}), 3);
             r.daysOfTheMonth = {13};
             return r;
         }},
        {"yearly on the start's date", false, [&](fnd::Date, auto&) { return counted(rule(RecurrenceFrequency::Yearly), 8); }},
        {"yearly on May's second Sunday", false,
         [&](fnd::Date, auto&) {
             RecurrenceRule r = counted(rule(RecurrenceFrequency::Yearly, {{1, 2}}), 5);
             r.monthsOfTheYear = {5};
             return r;
         }},
        {"monthly into the 2060s", false, [&](fnd::Date, auto&) { return counted(rule(RecurrenceFrequency::Monthly), 440); }},
        {"monthly on the last Friday", false,
         [&](fnd::Date, auto&) { return counted(rule(RecurrenceFrequency::Monthly, {{6, -1}}), 12); }},
        {"all day, daily to the third day's start", true,
         [&](fnd::Date s, auto& z) { return ending(rule(RecurrenceFrequency::Daily), wallDaysLater(s, z, 2, 0)); }},
        {"all day, weekly to the end of the 15th day", true,
         [&](fnd::Date s, auto& z) { return ending(rule(RecurrenceFrequency::Weekly), wallDaysLater(s, z, 14, 86399)); }},
        {"all day, yearly", true, [&](fnd::Date, auto&) { return counted(rule(RecurrenceFrequency::Yearly), 6); }},
    };
    const char* const zones[] = {"Asia/Shanghai",    "America/New_York", "Europe/London", "America/Los_Angeles",
                                 "America/Santiago", "Australia/Sydney", "UTC"};
    struct Start {
        int y, m, d;
    } const starts[] = {{2024, 3, 15}, {2044, 6, 10}};
    const fnd::Date horizon = utc(2062, 1, 1);
    constexpr int kMost = 440;

    auto store = dev::EventStore::create();
    auto occurrences = [&](const dev::Event& e, const fnd::TimeZone& zone) {
        return storeOccurrences(*store, e, zone, horizon, kMost);
    };

    std::ostringstream list;
    std::vector<Row> rows;
    for (const char* zoneName : zones) {
        moveTo(zoneName);
        const fnd::TimeZone zone = *fnd::TimeZone::named(zoneName);
        for (const Start& st : starts)
            for (const Rule& r : rules) {
                dev::Event e;
                e.title = r.what;
                e.allDay = r.allDay;
                e.startDate = at(zone, st.y, st.m, st.d, r.allDay ? 0 : 9);
                e.endDate = r.allDay ? at(zone, st.y, st.m, st.d, 23, 59, 59) : e.startDate.adding(3600);
                if (!r.allDay) e.timeZone = zoneName;
                e.recurrenceRules = {r.make(e.startDate, zone)};
                const std::string text = BackupEvent(e).valueForKey("recurrenceRule").asString();
                rows.push_back({fnd::format("%s %d %s: %s", {zoneName, st.y, r.what, text}), occurrences(e, zone),
                                occurrences(restored(e), zone)});
                list << zoneName << " " << fnd::format("%04d-%02d-%02d", {st.y, st.m, st.d}) << " " << (r.allDay ? 1 : 0)
                     << " " << text << "\n";
            }
    }
    std::ostringstream script;
    script << "import sys\nfrom datetime import datetime, timezone\nfrom zoneinfo import ZoneInfo\n"
           "from itertools import islice\nfrom dateutil.rrule import rrulestr\n"
           "for line in open(sys.argv[1]):\n"
           "    zone, day, allday, text = line.split()\n"
           "    y, m, d = map(int, day.split('-'))\n"
           "    if allday == '1':\n"
           "        start = datetime(y, m, d, tzinfo=timezone.utc)\n"
           "    else:\n"
           "        start = datetime(y, m, d, 9, tzinfo=ZoneInfo(zone))\n"
           "    horizon = datetime(2062, 1, 1, tzinfo=timezone.utc)\n"
           "    out = ''\n"
           "    for o in islice(rrulestr(text, dtstart=start), " << kMost << "):\n"
           "        if o >= horizon: break\n"
           "        out += o.strftime('%Y%m%d,') if allday == '1' else '%d,' % int(o.timestamp())\n"
           "    print(out)\n";
    const std::vector<std::string> peer = peerLines("table", script.str(), list.str());
    ASSERT_EQ(peer.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].device, peer[i]) << rows[i].what << " (the store, then dateutil)";
        EXPECT_EQ(rows[i].restored, rows[i].device) << rows[i].what << " (restored, then the store)";
    }
}

// An all-day series whose end is a day as rule text gives it (a date, or 00:00Z as backups write
// it) has an occurrence on that day wherever the device is: a device west of UTC must not read
// the end as the evening before. The store, the rule a backup writes and the event a restore
// brings back all give the days python3-dateutil reads in the text.
TEST_F(DeviceZone, AnAllDaySeriesEndsOnTheDayItsRuleTextNames) {
    const char* const texts[] = {
        "FREQ=DAILY;UNTIL=20240110",   "FREQ=DAILY;UNTIL=20240110T000000Z",
        "FREQ=WEEKLY;UNTIL=20240126",  "FREQ=WEEKLY;UNTIL=20240126T000000Z",
        // Across the spring change of the zones that have one, ending on a day between occurrences.
        "FREQ=MONTHLY;UNTIL=20240405", "FREQ=MONTHLY;UNTIL=20240406T000000Z",
    };
    const char* const zones[] = {"UTC",           "Asia/Shanghai",       "Europe/London",    "America/New_York",
                                 "America/Los_Angeles", "Pacific/Honolulu", "Pacific/Auckland"};
    const fnd::Date horizon = utc(2025, 1, 1);
    auto store = dev::EventStore::create();
    std::ostringstream list;
    std::vector<Row> rows;
    for (const char* zoneName : zones) {
        moveTo(zoneName);
        const fnd::TimeZone zone = *fnd::TimeZone::named(zoneName);
        for (const char* text : texts) {
            dev::Event e;
            e.title = text;
            e.allDay = true;
            e.startDate = at(zone, 2024, 1, 5);  // a Friday
            e.endDate = at(zone, 2024, 1, 5, 23, 59, 59);
            auto rule = RecurrenceRule::fromRRule(text);
            ASSERT_TRUE(rule) << text;
            e.recurrenceRules = {*rule};
            const std::string backedUp = BackupEvent(e).valueForKey("recurrenceRule").asString();
            rows.push_back({fnd::format("%s %s, backed up as %s", {zoneName, text, backedUp}),
                            storeOccurrences(*store, e, zone, horizon, 100), storeOccurrences(*store, restored(e), zone, horizon, 100)});
            list << text << " " << backedUp << "\n";
        }
    }
    // The text's own days, then the days of the text the backup wrote, each from the server's
    // start day; a date end goes with a floating start, as RFC 5545 asks.
    const std::vector<std::string> peer = peerLines(
        "allday",
        "import re, sys\nfrom datetime import datetime, timezone\nfrom dateutil.rrule import rrulestr\n"
        "def days(text):\n"
        "    start = datetime(2024, 1, 5, tzinfo=timezone.utc if re.search('UNTIL=[0-9T]+Z', text) else None)\n"
        "    return ''.join(o.strftime('%Y%m%d,') for o in rrulestr(text, dtstart=start))\n"
        "for line in open(sys.argv[1]):\n"
        "    text, written = line.split()\n"
        "    print(days(text) + ' ' + days(written))\n",
        list.str());
    ASSERT_EQ(peer.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string theirs = peer[i].substr(0, peer[i].find(' '));
        EXPECT_EQ(rows[i].device, theirs) << rows[i].what << " (the store, then dateutil)";
        EXPECT_EQ(peer[i].substr(peer[i].find(' ') + 1), theirs) << rows[i].what << " (the backup's text, then the rule's)";
        EXPECT_EQ(rows[i].restored, theirs) << rows[i].what << " (restored, then dateutil)";
    }
}
