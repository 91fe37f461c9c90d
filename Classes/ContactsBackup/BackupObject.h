#pragma once
// The calendar records: an object's fields, as the record table (the bundle's
// CalendarParaId.plist) lists them for its class, written as one record and read back onto an
// object. A record is a field count (one byte) and that many fields (Data+Backup.h); a record
// without fields is empty, not even the count byte.
//
// The table maps each class name ("EKEvent", "EKCalendar", "EKParticipant", "EKAlarm") to
//   "serialized":   key path -> {"paraid": 0-255, "type": 1-6}, written in the key paths' order;
//   "deserialized": field id as decimal text -> {"paraname": key path, "type": 1-6}.
// Ids never change once backups exist; a reader skips ids its table does not list, so newer
// tables can add fields.
#include <cstdint>
#include <span>
#include <string_view>

#include "Foundation/Value.h"

// Key-value access over a calendar object: the record writer and reader see an object only
// through it, so each class converts its own values (dates, colours, rules, enumerations).
class BackupObject {
public:
    virtual ~BackupObject() = default;

    // The run-time class name the table is keyed by.
    virtual std::string_view className() const = 0;
    // Null for a key the object does not know.
    virtual fnd::Value valueForKey(std::string_view key) const = 0;
    // Ignored for a key the object does not know.
    virtual void setValue(const fnd::Value& value, std::string_view key) = 0;

    // A dotted key path; a date value answers "timeIntervalSince1970" with its milliseconds
    // since 1970 (a signed 64-bit number, truncated toward zero).
    fnd::Value valueForKeyPath(std::string_view path) const;

    // The record of this object. With a counter, the fields alone, the counter raised by one per
    // field. A null table means the bundle's table.
    fnd::Data serializeInfo(const fnd::Value* table = nullptr, std::uint8_t* fieldCount = nullptr) const;
    // Reads the record at the start of `data` onto this object: the bytes it took, 0 when it cannot
    // be read (the object may then be partly set).
    std::uint64_t deserializeInfo(std::span<const std::uint8_t> data, const fnd::Value* table = nullptr);

protected:
    // Classes that set their start, end and all-day flag together once a record is read (events)
    // answer true and receive the held values (null when the record has none).
    virtual bool holdsDates() const { return false; }
    virtual void setHeldDates(const fnd::Value& start, const fnd::Value& end, const fnd::Value& allDay);
};

// The bundle's CalendarParaId.plist, read once (null when it is missing).
const fnd::Value& calendarParaIdTable();

// Milliseconds since 1970 of a date, truncated toward zero; and back.
std::int64_t millisecondsSince1970(fnd::Date date);
fnd::Date dateFromMilliseconds(std::int64_t ms);
