// The traffic test screen's month history and day detail after the phone moved to another zone
// within a day: each date and each hour of the new zone once, with the bytes that the zone rules
// of date/tz give the samples the phone recorded.
#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/NetworkTraffic/ZoneDays.h"
#include "SimWalk.h"

namespace {

using namespace zonedays;

// The texts `texts` printed, in order, without their quotes.
std::vector<std::string> printedTexts(const std::string& out) {
    std::vector<std::string> texts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') texts.push_back(line.substr(1, line.size() - 2));
    return texts;
}

// The store's samples with their mobile bytes, by the clock of seconds since 1970.
std::vector<Sample> storedSamples(const std::string& home) {
    std::istringstream rows(sqlite(home + "/Library/IFData.sqlite",
                                   "SELECT CAST(ZDATE1 + 978307200 AS INTEGER), ZDATE1 - CAST(ZDATE1 AS INTEGER), "
                                   "IFNULL(ZWWAN_IN_INCREMENT, 0) + IFNULL(ZWWAN_OUT_INCREMENT, 0) FROM ZIF_DATA "
                                   "WHERE Z_ENT = (SELECT Z_ENT FROM Z_ENTITIES WHERE Z_NAME = 'HISTORY_PRIMARY') "
                                   "ORDER BY ZSEQUENCE"));
    std::vector<Sample> samples;
    for (std::string row; std::getline(rows, row);) {
        long long unix = 0;
        double fraction = 0;
        long long bytes = 0;
        char bar = 0;
        std::istringstream fields(row);
        fields >> unix >> bar >> fraction >> bar >> bytes;
        EXPECT_EQ(fraction, 0) << row;
        EXPECT_EQ(unix % 60, 0) << row;  // the peer walks whole minutes
        samples.push_back({unix, bytes});
    }
    return samples;
}

}  // namespace

TEST(HalvernSim, TrafficHistoryAfterAMoveListsEachDateAndHourOfTheNewZoneOnce) {
    struct Case {
        const char* from;
        const char* to;
        const char* start;  // local time in `from`, on a full hour
    } cases[] = {
        // The evening before the move falls on Berlin's March 14th with the rest of the day.
        {"America/New_York", "Europe/Berlin", "2024-03-14T00:00:00"},
        // New York's hours lie across Kolkata's: each Kolkata hour takes the half hours it holds.
        {"America/New_York", "Asia/Kolkata", "2024-03-14T06:00:00"},
    };
    const std::int64_t hourly[] = {2'411'093, 0, 3'002'117, 1'298'441};
    const std::int64_t after[] = {1'733'209, 912'337, 2'206'171};
    for (int height : kScreenHeights) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(height) + " " + c.from + " -> " + c.to);
            const std::string home = fnd::Sandbox::tmp() + "/phone-" + std::to_string(height) + "-" + c.to;
            ASSERT_EQ(runWalk(home, kFirstRunWalk, height).status, 0);
            std::string walk = "grant location\nbackground\nforeground\n";
            for (std::int64_t bytes : hourly)
                walk += "wait 3600\ntraffic mobile " + std::to_string(bytes) + " 0\nbackground\nforeground\n";
            walk += std::string("timezone ") + c.to + "\n";
            for (std::int64_t bytes : after)
                walk += "wait 1200\ntraffic mobile " + std::to_string(bytes) + " 0\nbackground\nforeground\n";
            walk += "tap \"Month history\"\nwait 1\ntexts\nback\nwait 1\ntap \"Day detail\"\nwait 1\ntexts\n";
            SimRun r = runWalk(home, walk, height, std::string("--start ") + c.start + " --tz " + c.from +
                                                       " --test-screen traffic-history", kSimWithTestScreens);
            ASSERT_EQ(r.status, 0) << r.err;

            const std::vector<Sample> samples = storedSamples(home);
            ASSERT_GE(samples.size(), std::size(hourly) + std::size(after));
            const ZoneView expected = viewIn(c.to, samples);
            const date::local_days today = date::floor<date::days>(
                date::zoned_seconds(c.to, date::sys_seconds(Seconds(samples.back().unix))).get_local_time());
            const date::year_month_day ymd(today);
            auto wantedDay = [&](int day) {
                const auto it = expected.days.find(date::local_days(ymd.year() / ymd.month() / day));
                return megabytes(it == expected.days.end() ? 0 : it->second);
            };

            // Printed rows: the month history's "M", "月", "D", "日", amount, unit, then the day
            // detail's "HH:mm --- HH:mm", amount, unit.
            const std::vector<std::string> t = printedTexts(r.out);
            std::set<int> days;
            std::vector<std::string> hours, wantedHours;
            for (std::size_t i = 0; i + 5 < t.size(); ++i) {
                if (t[i + 1] != "月" || t[i + 3] != "日") continue;
                const int day = std::stoi(t[i + 2]);
                EXPECT_TRUE(days.insert(day).second) << "day " << day << " listed twice";
                EXPECT_EQ(t[i + 4] + " " + t[i + 5], wantedDay(day)) << "day " << day;
            }
            EXPECT_TRUE(days.count(int(unsigned(ymd.day()))));
            for (std::size_t i = 0; i + 2 < t.size(); ++i)
                if (t[i].size() == 15 && t[i].substr(5, 5) == " --- ") hours.push_back(t[i] + " " + t[i + 1] + " " + t[i + 2]);
            for (const ZoneView::Stretch& s : expected.hours.at(today))
                if (s.bytes >= 0.5) wantedHours.push_back(s.label + " " + megabytes(s.bytes));
            std::sort(hours.begin(), hours.end());
            EXPECT_GE(hours.size(), 2u);
            EXPECT_EQ(hours, wantedHours);
        }
    }
}
