#pragma once
// What a zone's rules make of recorded traffic, worked out with date/tz on its own: the peer for
// the days and hours the traffic screens show after the phone moved between zones.
#include <date/tz.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetworkTrafficScreens/TrafficAmount.h"

namespace zonedays {

using Seconds = std::chrono::seconds;

// The traffic of one sample: the bytes the counters grew by since the sample before.
struct Sample {
    long long unix;  // seconds since 1970
    std::int64_t bytes;
};

// What a zone's rules make of the samples' bytes, each spread evenly over the time since the
// sample before: the bytes of each local date, and the stretches of one wall-clock hour of each
// date with their "HH:mm --- HH:mm" and bytes. A stretch ends where the clock reaches a full hour
// or jumps; it belongs to the date it begins on.
struct ZoneView {
    struct Stretch {
        std::string label;
        double bytes = 0;
    };
    std::map<date::local_days, double> days;
    std::map<date::local_days, std::vector<Stretch>> hours;
};

inline ZoneView viewIn(const std::string& zoneName, const std::vector<Sample>& samples) {
    const date::time_zone* zone = date::locate_zone(zoneName);
    ZoneView view;
    auto hhmm = [](date::local_seconds t) {
        const auto time = date::make_time(t - date::floor<date::days>(t));
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", int(time.hours().count()), int(time.minutes().count()));
        return std::string(text);
    };
    std::optional<date::local_seconds> previous;
    date::local_seconds first{};
    date::local_days firstDay{};
    double bytes = 0;
    auto close = [&] {
        if (!previous) return;
        view.hours[firstDay].push_back({hhmm(first) + " --- " + hhmm(*previous + Seconds(60)), bytes});
    };
    // Every change of these zones falls on a whole minute, and so does every sample. The walk goes
    // two days beyond the samples both ways, so that every hour of their days is whole.
    std::size_t next = 1;
    for (long long t = samples.front().unix - 2 * 86400; t < samples.back().unix + 2 * 86400; t += 60) {
        while (next < samples.size() && samples[next].unix <= t) ++next;
        double perMinute = 0;
        if (t >= samples.front().unix && next < samples.size())
            perMinute = double(samples[next].bytes) / double((samples[next].unix - samples[next - 1].unix) / 60);
        const date::local_seconds wall = date::zoned_seconds(zone, date::sys_seconds(Seconds(t))).get_local_time();
        const date::local_days day = date::floor<date::days>(wall);
        const bool sameStretch = previous && wall - *previous == Seconds(60) &&
                                 date::floor<std::chrono::hours>(wall) == date::floor<std::chrono::hours>(*previous);
        if (!sameStretch) {
            close();
            first = wall, firstDay = day, bytes = 0;
        }
        bytes += perMinute;
        view.days[day] += perMinute;
        previous = wall;
    }
    close();
    return view;
}

inline std::string megabytes(double bytes) {
    const TrafficAmountText t = trafficAmountText(std::int64_t(std::llround(bytes)));
    return t.value + " " + t.unit;
}

}  // namespace zonedays
