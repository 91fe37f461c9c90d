#pragma once
// Time zones by tz database name (over Howard Hinnant's date/tz and the system tz database, with
// the rule each zone file ends with for the years past its last listed change) or by fixed offset. The device's zone is injectable: nothing reads the process-global TZ.
#include <optional>
#include <string>

#include "Foundation/Value.h"

namespace date {
class time_zone;
}

namespace fnd {

class PosixTimeZone;

// Posted (on the calling thread) when the device's zone changes.
extern const char* const SystemTimeZoneDidChangeNotification;

class TimeZone {
public:
    // UTC.
    TimeZone();
    // A zone of the tz database ("Asia/Shanghai", "UTC", "GMT"); none for an unknown name.
    static std::optional<TimeZone> named(const std::string& name);
    // A zone with a fixed offset from UTC, named like "GMT+0800".
    static TimeZone forSecondsFromGMT(int seconds);
    static TimeZone utc() { return TimeZone(); }

    // The device's zone: the one set with setSystemTimeZone, else the machine's zone, else UTC.
    static TimeZone systemTimeZone();
    // Moves the device to `zone`; posts SystemTimeZoneDidChangeNotification when that is a change.
    static void setSystemTimeZone(const TimeZone& zone);
    // The app's default zone: the one set with setDefaultTimeZone, else the system zone.
    static TimeZone defaultTimeZone();
    static void setDefaultTimeZone(const TimeZone& zone);
    // Forgets both settings (the machine's zone applies again; posted as a change when it is one).
    static void resetToMachineZone();

    const std::string& name() const { return name_; }
    int secondsFromGMT(Date at) const;
    // Offset of a wall-clock time (seconds since the reference date, read as local time): the zone's
    // offset there; in a gap the offset before it, on an overlap the earlier one.
    int secondsFromGMTForLocal(double localSeconds) const;
    bool operator==(const TimeZone& o) const { return name_ == o.name_; }

private:
    std::string name_ = "UTC";
    const date::time_zone* zone_ = nullptr;  // null: fixed offset
    const PosixTimeZone* footer_ = nullptr;  // the rule past the zone file's last change, when it has one
    int fixedOffset_ = 0;
};

}  // namespace fnd
