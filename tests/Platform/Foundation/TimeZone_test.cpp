// Zone offsets far past the last change a zone file lists, against Python's own reading of the
// same files (zoneinfo, which follows each file's closing rule; dateutil's tz.gettz does not and
// stops daylight-saving time after 2037 just as the tz library alone does), and the closing rule's
// reader on the forms RFC 8536 allows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PosixTimeZone.h"
#include "Foundation/TimeZone.h"
#include "Foundation/Value.h"

using fnd::PosixTimeZone;
using fnd::TimeZone;

namespace {
const char* const kZones[] = {"Asia/Shanghai",    "America/New_York", "Europe/London",      "America/Los_Angeles",
                              "America/Santiago", "Australia/Sydney", "UTC",                "Australia/Lord_Howe"};

std::string tempPath(const char* name) { return std::string(::testing::TempDir()) + "/" + name; }
}  // namespace

// Every hour of 2024 and 2053 and two moments of each month from 2040 to 2060,
// read as a moment and as a wall time (a wall time in a gap or on an overlap takes the offset
// before the change, as Python's fold 0 does).
TEST(TimeZone, OffsetsToTheYear2060AgreeWithPythonsZoneinfo) {
    const std::string script = tempPath("zones.py"), out = tempPath("zones.txt");
    std::ofstream(script) << "import sys\n"
                             "from datetime import datetime, timedelta, timezone\n"
                             "from zoneinfo import ZoneInfo\n"
                             "def moments():\n"
                             "    for y in (2024, 2053):\n"
                             "        t = datetime(y, 1, 1)\n"
                             "        while t.year == y:\n"
                             "            yield t\n"
                             "            t += timedelta(hours=1)\n"
                             "    for y in range(2040, 2061):\n"
                             "        for m in range(1, 13):\n"
                             "            for d, h in ((1, 12), (15, 3)):\n"
                             "                yield datetime(y, m, d, h, 30)\n"
                             "for name in sys.argv[1:]:\n"
                             "    z = ZoneInfo(name)\n"
                             "    for t in moments():\n"
                             "        u = int(t.replace(tzinfo=timezone.utc).timestamp())\n"
                             "        at = t.replace(tzinfo=timezone.utc).astimezone(z).utcoffset()\n"
                             "        wall = t.replace(tzinfo=z, fold=0).utcoffset()\n"
                             "        print(name, u, int(at.total_seconds()), int(wall.total_seconds()))\n";
    std::string command = "/usr/bin/python3 " + script;
    for (const char* z : kZones) command += std::string(" ") + z;
    ASSERT_EQ(std::system((command + " > " + out).c_str()), 0);

    std::ifstream peer(out);
    std::string name;
    long long unix = 0;
    int at = 0, wall = 0, lines = 0, wrong = 0;
    std::optional<TimeZone> zone;
    while (peer >> name >> unix >> at >> wall) {
        ++lines;
        if (!zone || zone->name() != name) zone = TimeZone::named(name);
        const double seconds = double(unix) - fnd::Date::kUnixOffset;
        const int ours = zone->secondsFromGMT(fnd::Date{seconds}), oursWall = zone->secondsFromGMTForLocal(seconds);
        if ((ours != at || oursWall != wall) && wrong++ < 10)
            ADD_FAILURE() << name << " " << unix << ": " << ours << "/" << oursWall << " where Python has " << at << "/" << wall;
    }
    EXPECT_GT(lines, 100000);
    EXPECT_EQ(wrong, 0);
}

TEST(TimeZone, NewYorkKeepsDaylightSavingTimeAfter2037) {
    const TimeZone ny = *TimeZone::named("America/New_York");
    struct Case {
        long long unix;
        int offset;
    } cases[] = {
        {2161602000, -4 * 3600},  // 2038-07-01 09:00 EDT
        {2145916800, -5 * 3600},  // 2038-01-01 00:00Z
        {2855908800, -4 * 3600},  // 2060-07-01 12:00Z
    };
    for (const auto& c : cases) EXPECT_EQ(ny.secondsFromGMT(fnd::Date{double(c.unix) - fnd::Date::kUnixOffset}), c.offset) << c.unix;
}

// The closing rule's forms: quoted names, offsets with minutes, Julian days, times past a day or
// negative, all-year daylight time, and what is no rule at all.
TEST(PosixTimeZone, ReadsEveryFormOfTheClosingRule) {
    auto at = [](const char* text, long long unix) {
        auto z = PosixTimeZone::parse(text);
        return z ? z->offsetAt(unix) : 1;  // 1: no rule read
    };
    struct Case {
        const char* text;
        long long unix;
        int offset;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 2161602000, -14400},
        {"EST5EDT,M3.2.0,M11.1.0", 2177452800 /* 2039-01-01 */, -18000},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 2161602000 /* July: winter */, 37800},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 2177452800 /* January: summer */, 39600},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 2161602000, -14400},   // Santiago: changes at 24:00
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 2177452800, -10800},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 2161602000, 3600},        // Dublin: negative daylight time
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 2177452800, 0},
        {"EST5EDT,0/0,J365/25", 2177452800, -14400},             // daylight time all year
        {"EST5EDT,0/0,J365/25", 2161602000, -14400},
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", 2161602000, -7200},  // Godthab's negative times
        {"CST-8", 2161602000, 28800},
        {"<+0545>-5:45", 2161602000, 20700},
        {"WART4WARST,J1/0,J365/25", 2161602000, -10800},
        {"AAA3BBB,J60/2,300", 2161602000, -7200},  // 29 February never counted; day 300 counted from 0
        {"", 0, 1},
        {":Europe/Paris", 0, 1},
        {"EST", 0, 1},
        {"EST5EDT,M13.1.0,M11.1.0", 0, 1},
        {"EST5EDT,M3.2.0", 0, 1},
        {"EST5EDT,M3.2.0,M11.1.0,", 0, 1},
        {"EST25", 0, 1},
        {"<E>5", 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.text, c.unix), c.offset) << c.text;
}

TEST(PosixTimeZone, WallTimesInTheGapAndOnTheOverlapTakeTheOffsetBefore) {
    const PosixTimeZone ny = *PosixTimeZone::parse("EST5EDT,M3.2.0,M11.1.0");
    const long long spring2050 = 2530749600;  // 2050-03-13 02:00 wall, read as UTC
    EXPECT_EQ(ny.offsetForLocal(spring2050 - 1), -18000);
    EXPECT_EQ(ny.offsetForLocal(spring2050 + 1800), -18000);  // 02:30 does not exist
    EXPECT_EQ(ny.offsetForLocal(spring2050 + 3600), -14400);
    const long long autumn2050 = 2551311000;  // 2050-11-06 01:30 wall: twice
    EXPECT_EQ(ny.offsetForLocal(autumn2050), -14400);
    EXPECT_EQ(ny.offsetForLocal(autumn2050 + 3600), -18000);
}

TEST(PosixTimeZone, FindsTheRuleAtTheEndOfAZoneFile) {
    std::ifstream in("/usr/share/zoneinfo/America/New_York", std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), 100u);
    auto z = PosixTimeZone::fromTZif(file);
    ASSERT_TRUE(z);
    EXPECT_TRUE(z->hasDaylightSaving());
    // Cut short, version 1, or a counted block past the end: no rule.
    EXPECT_FALSE(PosixTimeZone::fromTZif(std::span(file).first(file.size() - 5)));
    std::vector<std::uint8_t> v1 = file;
    v1[4] = 0;
    EXPECT_FALSE(PosixTimeZone::fromTZif(v1));
    std::vector<std::uint8_t> huge = file;
    huge[32] = 0xFF;  // the first block's count of changes
    EXPECT_FALSE(PosixTimeZone::fromTZif(huge));
    EXPECT_FALSE(PosixTimeZone::fromTZif({}));
}
