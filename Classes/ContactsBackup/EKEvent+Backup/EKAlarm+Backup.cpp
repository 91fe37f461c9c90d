/*
 * Converts an alarm's offset between seconds, negative before the start, and record minutes,
 * positive before it, and compares alarms by fixed moment or offset.
 */
#include "ContactsBackup/EKEvent+Backup/EKAlarm+Backup.h"

#include <cstdint>

fnd::Value BackupAlarm::valueForKey(std::string_view key) const {
    if (key != "relativeOffset") return {};
    // The cast drops part minutes towards zero: -90 seconds gives 1, while +300 gives -5, stored
    // as 4294967291.
    const auto minutes = std::int32_t(alarm_.relativeOffset / -60);
    return fnd::Value(std::int64_t(std::uint32_t(minutes)));
}

void BackupAlarm::setValue(const fnd::Value& value, std::string_view key) {
    if (key != "relativeOffset" || !value.isNumber()) return;
    // Going through the signed 32-bit type turns 4294967291 back into -5, hence +300 seconds.
    alarm_.relativeOffset = double(std::int32_t(std::uint32_t(value.asInt()))) * -60;
}

bool isEqual(const dev::Alarm& a, const dev::Alarm& b) {
    if (a.absoluteDate || b.absoluteDate) return a.absoluteDate && b.absoluteDate && *a.absoluteDate == *b.absoluteDate;
    return a.relativeOffset == b.relativeOffset;
}

int compareAlarm(const dev::Alarm& a, const dev::Alarm& b) {
    if (a.absoluteDate.has_value() != b.absoluteDate.has_value()) return a.absoluteDate ? 1 : -1;
    if (a.absoluteDate) return *a.absoluteDate < *b.absoluteDate ? -1 : (*b.absoluteDate < *a.absoluteDate ? 1 : 0);
    return a.relativeOffset > b.relativeOffset ? -1 : (a.relativeOffset < b.relativeOffset ? 1 : 0);
}
