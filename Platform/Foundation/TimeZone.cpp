#include "Foundation/TimeZone.h"

#include <date/tz.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Foundation/NotificationCenter.h"
#include "Foundation/PosixTimeZone.h"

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

// The rule at the end of the zone's file in the system tz database, read once per zone and kept
// for the process (zones are few and never change while it runs); null when the file has none.
const PosixTimeZone* footerOf(const date::time_zone* zone) {
    static std::mutex mu;
    static auto* footers = new std::map<const date::time_zone*, std::unique_ptr<PosixTimeZone>>;
    std::lock_guard g(mu);
    auto found = footers->find(zone);
    if (found != footers->end()) return found->second.get();
    std::unique_ptr<PosixTimeZone> footer;
    // A zone file is a few kilobytes; anything far larger is not one.
    constexpr std::streamsize kMaxZoneFile = 1 << 20;
    std::ifstream in("/usr/share/zoneinfo/" + std::string(zone->name()), std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (in) {
        bytes.resize(std::size_t(kMaxZoneFile));
        in.read(reinterpret_cast<char*>(bytes.data()), kMaxZoneFile);
        bytes.resize(std::size_t(in.gcount()));
    }
    if (auto rule = PosixTimeZone::fromTZif(bytes)) footer = std::make_unique<PosixTimeZone>(*rule);
    auto& kept = (*footers)[zone];
    kept = std::move(footer);
    return kept.get();
}

// Whether an answer of the tz library is its last listed period, which the file's rule continues.
bool lastListed(const date::sys_info& info) { return info.end >= date::sys_days(date::year{9999} / 1 / 1); }
}  // namespace

TimeZone::TimeZone() = default;

std::optional<TimeZone> TimeZone::named(const std::string& name) {
    if (name.empty()) return std::nullopt;
    try {
        const date::time_zone* z = date::locate_zone(name);
        TimeZone tz;
        tz.name_ = name;
        tz.zone_ = z;
        tz.footer_ = footerOf(z);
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
                tz.footer_ = footerOf(z);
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
    const date::sys_info info = zone_->get_info(tp);
    if (footer_ && lastListed(info)) return footer_->offsetAt(secs);
    return int(info.offset.count());
}

int TimeZone::secondsFromGMTForLocal(double localSeconds) const {
    if (!zone_) return fixedOffset_;
    auto secs = std::int64_t(std::floor(localSeconds)) + kUnixOffset;
    date::local_seconds tp{Seconds(secs)};
    auto info = zone_->get_info(tp);
    if (footer_ && info.result == date::local_info::unique && lastListed(info.first)) return footer_->offsetForLocal(secs);
    // Unique and overlap: the first offset is the (earlier) one; in a gap it is the one before it,
    // so a skipped wall time lands after the gap, as the phone's calendar does.
    return int(info.first.offset.count());
}

}  // namespace fnd
