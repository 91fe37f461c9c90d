#pragma once
// An alarm as the calendar records see it (its offset in whole minutes before the start), and the
// equality and order that decide which two alarms an event keeps.
#include "ContactsBackup/BackupObject.h"
#include "Device/EventStore.h"

class BackupAlarm : public BackupObject {
public:
    explicit BackupAlarm(dev::Alarm& alarm) : alarm_(alarm) {}

    std::string_view className() const override { return "EKAlarm"; }
    // "relativeOffset": minutes before the start (negative after it) as an unsigned 32-bit pattern.
    fnd::Value valueForKey(std::string_view key) const override;
    // "relativeOffset": the number's signed 32-bit value × -60 seconds; a non-number changes nothing.
    void setValue(const fnd::Value& value, std::string_view key) override;

private:
    dev::Alarm& alarm_;
};

// Both at equal fixed moments, or both relative with equal offsets.
bool isEqual(const dev::Alarm& a, const dev::Alarm& b);
// A total order: relative alarms first, the latest offset first (5 minutes before the start
// sorts before 60 minutes before it); then alarms at fixed moments, the earliest first.
// -1 when `a` sorts first, 1 when `b` does, 0 when they are equal.
int compareAlarm(const dev::Alarm& a, const dev::Alarm& b);
