#include "Foundation/TimeZone.h"

#include <date/tz.h>

#include <cmath>
#include <cstdio>
#include <mutex>

#include "Foundation/NotificationCenter.h"

namespace fnd {

const char* const SystemTimeZoneDidChangeNotification = "NSSystemTimeZoneDidChangeNotification";

namespace {
struct Settings {
    std::mutex mu;
    std::optional<TimeZone> system;
    std::optional<TimeZone> deflt;
};
Settings& settings() {
    static Settings s;
    return s;
}

using Seconds = std::chrono::seconds;
constexpr auto kUnixOffset = std::int64_t(Date::kUnixOffset);
}  // namespace

TimeZone::TimeZone() = default;

std::optional<TimeZone> TimeZone::named(const std::string& name) {
    if (name.empty()) return std::nullopt;
    try {
        const date::time_zone* z = date::locate_zone(name);
        TimeZone tz;
        tz.name_ = name;
        tz.zone_ = z;
        return tz;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TimeZone TimeZone::forSecondsFromGMT(int seconds) {
    TimeZone tz;
    tz.fixedOffset_ = seconds;
    int a = std::abs(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    tz.name_ = seconds == 0 ? "GMT" : buf;
    return tz;
}

TimeZone TimeZone::systemTimeZone() {
    {
        Settings& s = settings();
        std::lock_guard g(s.mu);
        if (s.system) return *s.system;
    }
    static const TimeZone machine = [] {
        try {
            const date::time_zone* z = date::current_zone();
            if (z) {
                TimeZone tz;
                tz.name_ = std::string(z->name());
                tz.zone_ = z;
                return tz;
            }
        } catch (const std::exception&) {
        }
        return TimeZone();
    }();
    return machine;
}

void TimeZone::setSystemTimeZone(const TimeZone& zone) {
    const TimeZone before = systemTimeZone();
    {
        std::lock_guard g(settings().mu);
        settings().system = zone;
    }
    if (!(before == zone)) NotificationCenter::defaultCenter().post(SystemTimeZoneDidChangeNotification);
}

TimeZone TimeZone::defaultTimeZone() {
    {
        Settings& s = settings();
        std::lock_guard g(s.mu);
        if (s.deflt) return *s.deflt;
    }
    return systemTimeZone();
}

void TimeZone::setDefaultTimeZone(const TimeZone& zone) {
    std::lock_guard g(settings().mu);
    settings().deflt = zone;
}

void TimeZone::resetToMachineZone() {
    const TimeZone before = systemTimeZone();
    {
        std::lock_guard g(settings().mu);
        settings().system.reset();
        settings().deflt.reset();
    }
    if (!(before == systemTimeZone())) NotificationCenter::defaultCenter().post(SystemTimeZoneDidChangeNotification);
}

int TimeZone::secondsFromGMT(Date at) const {
    if (!zone_) return fixedOffset_;
    auto secs = std::int64_t(std::floor(at.secondsSinceReference)) + kUnixOffset;
    date::sys_seconds tp{Seconds(secs)};
    return int(zone_->get_info(tp).offset.count());
}

int TimeZone::secondsFromGMTForLocal(double localSeconds) const {
    if (!zone_) return fixedOffset_;
    auto secs = std::int64_t(std::floor(localSeconds)) + kUnixOffset;
    date::local_seconds tp{Seconds(secs)};
    auto info = zone_->get_info(tp);
    // Unique and overlap: the first offset is the (earlier) one; in a gap it is the one before it,
    // so a skipped wall time lands after the gap, as the phone's calendar does.
    return int(info.first.offset.count());
}

}  // namespace fnd
