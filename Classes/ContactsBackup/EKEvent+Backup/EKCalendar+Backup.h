#pragma once
// A calendar as the calendar records see it: its title and its colour as one byte per component.
#include "ContactsBackup/BackupObject.h"
#include "Device/EventStore.h"

class BackupCalendar : public BackupObject {
public:
    explicit BackupCalendar(dev::Calendar& calendar) : calendar_(calendar) {}

    std::string_view className() const override { return "EKCalendar"; }
    // "CGColor": each component × 255, truncated, one byte each; "title".
    fnd::Value valueForKey(std::string_view key) const override;
    // "CGColor" from up to four bytes (three give an opaque colour); "title", where a missing one
    // becomes "无标题的日历".
    void setValue(const fnd::Value& value, std::string_view key) override;

private:
    dev::Calendar& calendar_;
};
