#pragma once
// Days on which clocks change, and the stretches of one wall-clock hour around each as Python's
// zoneinfo reads the system's zone files: the peer for the hour rows the traffic engine books and
// the labels the day detail gives them. A stretch ends where the clock reaches a full hour or
// jumps (forward, or back to a time it showed before).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Sandbox.h"
#include "Foundation/Value.h"
#include "support/Shell.h"

namespace wallclock {

struct Day {
    const char* zone;
    const char* date;  // YYYY-MM-DD
    const char* change;
};

// Changes at full hours, half hours and quarter hours, and at midnight, west and east of UTC.
inline const Day kChangeDays[] = {
    {"Pacific/Chatham", "2024-09-29", "02:45 +12:45 -> 03:45 +13:45"},
    {"Pacific/Chatham", "2024-04-07", "03:45 +13:45 -> 02:45 +12:45"},
    {"Asia/Kathmandu", "1986-01-01", "00:00 +05:30 -> 00:15 +05:45"},
    {"Australia/Lord_Howe", "2024-10-06", "02:00 +10:30 -> 02:30 +11:00"},
    {"Australia/Lord_Howe", "2024-04-07", "02:00 +11:00 -> 01:30 +10:30"},
    {"America/Caracas", "2016-05-01", "02:30 -04:30 -> 03:00 -04:00"},
    {"America/Caracas", "2007-12-09", "03:00 -04:00 -> 02:30 -04:30"},
    {"Asia/Pyongyang", "2015-08-14", "24:00 +09:00 -> 23:30 +08:30"},
    {"Europe/Berlin", "2024-03-31", "02:00 +01:00 -> 03:00 +02:00"},
    {"America/New_York", "2024-11-03", "02:00 -04:00 -> 01:00 -05:00"},
    {"America/Havana", "2024-03-10", "00:00 -05:00 -> 01:00 -04:00"},
    {"America/Havana", "2024-11-03", "01:00 -04:00 -> 00:00 -05:00"},
    {"America/Santiago", "2024-09-08", "00:00 -04:00 -> 01:00 -03:00"},
    {"America/Santiago", "2024-04-06", "24:00 -03:00 -> 23:00 -04:00"},
    {"Asia/Beirut", "2024-03-31", "00:00 +02:00 -> 01:00 +03:00"},
    {"Asia/Beirut", "2024-10-26", "24:00 +03:00 -> 23:00 +02:00"},
    {"America/Sao_Paulo", "2018-11-04", "00:00 -03:00 -> 01:00 -02:00"},
};

struct Hour {
    // The row's date: the moment the wall clock last showed the stretch's full hour, or the
    // stretch's first moment where that is another hour's start or lies in the day before.
    fnd::Date date;
    fnd::Date first;
    int seconds = 0;
    std::string label;  // "HH:mm --- HH:mm", from the first wall time to the last one reached
};

struct DayHours {
    fnd::Date start, end;     // the day's first moment and the next day's
    std::vector<Hour> hours;  // from an hour before `start` to an hour after `end`

    // The stretches that begin in the day.
    std::vector<Hour> ofTheDay() const {
        std::vector<Hour> out;
        for (const Hour& h : hours)
            if (!(h.first < start) && h.first < end) out.push_back(h);
        return out;
    }
};

// The days of kChangeDays, in order; none when Python cannot be run.
inline std::vector<DayHours> hoursByPython() {
    const std::string script = fnd::Sandbox::tmp() + "/wall-hours.py";
    std::ofstream(script) << R"(import sys
from datetime import datetime, timedelta
from zoneinfo import ZoneInfo

def wall(t, z):
    return datetime.fromtimestamp(t, z).replace(tzinfo=None)

for arg in sys.argv[1:]:
    name, day = arg.split("@")
    z = ZoneInfo(name)
    d = datetime.strptime(day, "%Y-%m-%d").date()
    # Every change of these zones falls on a whole minute: minutes are fine enough.
    start = int(datetime(d.year, d.month, d.day, tzinfo=z).timestamp()) - 3 * 3600
    while wall(start, z).date() < d:
        start += 60
    end = start + 20 * 3600
    while wall(end, z).date() == d:
        end += 60
    print("day", start, end)
    stretch = []
    def close():
        first, w0 = stretch[0]
        back = w0.minute * 60 + w0.second
        date = first - back
        dw = wall(date, z)
        if back and ((dw.minute == 0 and dw.second == 0) or dw.date() != w0.date()):
            date = first
        reached = stretch[-1][1] + timedelta(minutes=1)
        print("hour", date, first, len(stretch) * 60, w0.strftime("%H:%M"), reached.strftime("%H:%M"))
    for t in range(start - 3600, end + 3600, 60):
        w = wall(t, z)
        if stretch and (w.hour != stretch[-1][1].hour or w - stretch[-1][1] != timedelta(minutes=1)):
            close()
            stretch = []
        stretch.append((t, w))
    close()
)";
    std::string command = "/usr/bin/python3 '" + script + "'";
    for (const Day& d : kChangeDays) command += std::string(" ") + d.zone + "@" + d.date;
    std::istringstream out(shell::output(command));
    std::vector<DayHours> days;
    std::string kind;
    while (out >> kind) {
        if (kind == "day") {
            long long start = 0, end = 0;
            out >> start >> end;
            days.push_back({fnd::Date::fromUnix(double(start)), fnd::Date::fromUnix(double(end)), {}});
        } else if (kind == "hour" && !days.empty()) {
            long long date = 0, first = 0;
            Hour h;
            std::string from, to;
            out >> date >> first >> h.seconds >> from >> to;
            h.date = fnd::Date::fromUnix(double(date));
            h.first = fnd::Date::fromUnix(double(first));
            h.label = from + " --- " + to;
            days.back().hours.push_back(h);
        } else {
            return {};
        }
    }
    return days;
}

// Runs `check` on each day of kChangeDays with its stretches, the day named in the failures.
template <class Check>
void forEachChangeDay(Check check) {
    const std::vector<DayHours> peer = hoursByPython();
    ASSERT_EQ(peer.size(), std::size(kChangeDays));
    for (std::size_t i = 0; i < peer.size(); ++i) {
        const Day& day = kChangeDays[i];
        SCOPED_TRACE(std::string(day.zone) + " " + day.date + ": " + day.change);
        check(day, peer[i], i);
    }
}

}  // namespace wallclock
