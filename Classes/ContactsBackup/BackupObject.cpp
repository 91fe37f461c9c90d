/*
 * Turns an object's fields into a compact binary record and back, driven by a table instead of
 * code for each class. Both directions pick the table's section by className() and reach the
 * object only through its key-value methods. Writing walks the listed key paths and appends the
 * values that are present; reading walks the stored fields and looks each id up. Dates of classes
 * that hold them are collected during the read and handed over together at the end.
 */
#include "ContactsBackup/BackupObject.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <string>

#include "ContactsBackup/Data+Backup.h"
#include "ContactsBackup/Data+Extra.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"

using namespace backup;

// The cast comes after the scaling to keep the milliseconds: 1.2345 s gives 1234, and -1.2345 s
// gives -1234.
std::int64_t millisecondsSince1970(fnd::Date date) { return std::int64_t(std::trunc(date.unixTime() * 1000)); }
fnd::Date dateFromMilliseconds(std::int64_t ms) { return fnd::Date::fromUnix(double(ms) / 1000); }

const fnd::Value& calendarParaIdTable() {
    static const fnd::Value table = [] {
        const std::string path = fnd::Bundle::main().pathForResource("CalendarParaId", "plist");
        return path.empty() ? fnd::Value() : fnd::plist::readFile(path).value_or(fnd::Value());
    }();
    return table;
}

fnd::Value BackupObject::valueForKeyPath(std::string_view path) const {
    const auto dot = path.find('.');
    fnd::Value v = valueForKey(path.substr(0, dot));
    if (dot == std::string_view::npos) return v;
    // Everything after the first dot is taken as one name, so the single dotted form answered is a
    // date's time; other paths give null, which the writer leaves out.
    const std::string_view rest = path.substr(dot + 1);
    if (v.isDate() && rest == "timeIntervalSince1970") return fnd::Value(millisecondsSince1970(v.asDate()));
    return {};
}

void BackupObject::setHeldDates(const fnd::Value&, const fnd::Value&, const fnd::Value&) {}

fnd::Data BackupObject::serializeInfo(const fnd::Value* table, std::uint8_t* fieldCount) const {
    const fnd::Value& fields = (table ? *table : calendarParaIdTable())[className()]["serialized"];
    fnd::Data out;
    std::uint8_t local = 0;
    // One counter serves both modes: the caller's, which is raised from its present value, or the
    // local one, which ends up in the count byte.
    std::uint8_t& count = fieldCount ? *fieldCount : local;
    // Holds the place of the count byte, known only after the loop because null values are not
    // written.
    if (!fieldCount) out.push_back(0);
    for (const auto& [path, entry] : fields.asDictionary()) {
        const fnd::Value v = valueForKeyPath(path);
        if (v.isNull()) continue;
        // The table names only key paths whose values are texts, bytes or numbers.
        assert(v.isString() || v.isData() || v.isNumber());
        if (!(v.isString() || v.isData() || v.isNumber())) continue;
        appendObj(out, v, int(entry["type"].asInt()), std::uint8_t(entry["paraid"].asInt()));
        ++count;
    }
    if (fieldCount) return out;
    if (local == 0) return {};
    out[0] = local;
    return out;
}

std::uint64_t BackupObject::deserializeInfo(std::span<const std::uint8_t> data, const fnd::Value* table) {
    const fnd::Value& fields = (table ? *table : calendarParaIdTable())[className()]["deserialized"];
    const std::size_t count = data.empty() ? 0 : data[0];
    std::size_t p = data.empty() ? 0 : 1;
    const bool holds = holdsDates();
    fnd::Value start, end, allDay;
    char idText[4];
    for (std::size_t i = 0; i < count; ++i) {
        // A field is a 1-byte id at p, a 4-byte length at p + 1 and the value at p + 5. A record
        // with one 8-byte value therefore ends at 1 + 5 + 8 = 14.
        const fnd::Value id = getObjectWithType(data, backup::kUInt8, p, 1);
        const fnd::Value length = getObjectWithType(data, backup::kUInt32, p + 1, 4);
        if (id.isNull() || length.isNull()) return 0;
        const auto n = std::size_t(length.asInt());
        // A one-byte id has at most three digits, so four characters are enough for the table key;
        // no terminator is written, hence the explicit length below.
        const auto idEnd = std::to_chars(idText, idText + sizeof idText, unsigned(id.asInt())).ptr;
        if (const fnd::Value* entry = fields.find(std::string_view(idText, std::size_t(idEnd - idText)))) {
            const fnd::Value v = getObjectWithType(data, int((*entry)["type"].asInt()), p + 5, n);
            if (v.isNull()) return 0;
            const std::string& name = (*entry)["paraname"].asString();
            // Held back because the fields may come in another order than the object needs them.
            if (holds && name == "startDate") start = v;
            else if (holds && name == "endDate") end = v;
            else if (holds && name == "allDay") allDay = v;
            else setValue(v, name);
        } else if (p + 5 > data.size() || n > data.size() - (p + 5)) {
            // An unlisted id's value is not decoded, so its length is checked here before p moves
            // past it. Testing p + 5 first keeps the subtraction from wrapping.
            return 0;
        }
        p += 5 + n;
    }
    if (holds) setHeldDates(start, end, allDay);
    // Empty data also ends here with 0, after a class that holds dates has been given three nulls.
    return p;
}
