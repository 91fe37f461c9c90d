// The calendar records: field and record bytes, the value conversions of each calendar class,
// and the small shared utilities (flags, byte counts).
#include <gtest/gtest.h>

#include "BackupTestKit.h"
#include "ContactsBackup/BackupObject.h"
#include "ContactsBackup/Data+Backup.h"
#include "ContactsBackup/Data+Extra.h"
#include "ContactsBackup/EKEvent+Backup/EKAlarm+Backup.h"
#include "ContactsBackup/EKEvent+Backup/EKCalendar+Backup.h"
#include "ContactsBackup/EKEvent+Backup/EKEvent+Backup.h"
#include "ContactsBackup/EKEvent+Backup/EKParticipant+Backup.h"
#include "ContactsBackup/GlobalDictionary.h"
#include "ContactsBackup/HumanReadable.h"

using namespace backuptest;
using namespace backup;
using Bytes = std::vector<std::uint8_t>;

namespace {
// An object of two text fields and a number, over a table of its own.
struct Thing : BackupObject {
    // Backing store for the fields. A key that was never set reads as null, which is how a field
    // counts as absent when the record is written.
    fnd::Dictionary values;
    std::string_view className() const override { return "Thing"; }
    fnd::Value valueForKey(std::string_view key) const override {
        auto it = values.find(key);
        return it == values.end() ? fnd::Value() : it->second;
    }
    void setValue(const fnd::Value& v, std::string_view key) override { values[std::string(key)] = v; }
};

// Builds the field table that the serializer and the reader look up by class name. The writing
// half goes from key to field id and type, the reading half from the id as text back to key and
// type. Type 5 is text and type 2 a 16-bit number, and both halves must agree on them for a field
// to survive the trip.
fnd::Value thingTable() {
    auto entry = [](int id, int type) {
        fnd::Dictionary d;
        d["paraid"] = fnd::Value(id);
        d["type"] = fnd::Value(type);
        return fnd::Value(d);
    };
    auto back = [](const char* name, int type) {
        fnd::Dictionary d;
        d["paraname"] = fnd::Value(name);
        d["type"] = fnd::Value(type);
        return fnd::Value(d);
    };
    fnd::Dictionary ser{{"a", entry(1, 5)}, {"b", entry(3, 2)}, {"c", entry(4, 5)}};
    fnd::Dictionary de{{"1", back("a", 5)}, {"3", back("b", 2)}};  // field 4 unknown to this reader
    fnd::Dictionary cls{{"serialized", fnd::Value(ser)}, {"deserialized", fnd::Value(de)}};
    return fnd::Value(fnd::Dictionary{{"Thing", fnd::Value(cls)}});
}
}  // namespace

// Known answers from the record layout: id, big-endian length, value.
TEST(BackupRecords, FieldsAreIdLengthAndValue) {
    Bytes text, number, little;
    appendSTRING(text, "Meeting", 1);
    EXPECT_EQ(text, (Bytes{0x01, 0, 0, 0, 7, 'M', 'e', 'e', 't', 'i', 'n', 'g'}));
    // 258 is 0x0102, so the value bytes are 01 02 after a length of 2, high byte first like the
    // length itself.
    appendNumber(number, fnd::Value(258), backup::kUInt16, 3);
    EXPECT_EQ(number, (Bytes{0x03, 0, 0, 0, 2, 0x01, 0x02}));
    // The last argument selects the byte order: false puts the low byte first, and the read below
    // must pass the same flag to get 0x0102 back.
    appendUint16(little, 0x0102, false);
    EXPECT_EQ(little, (Bytes{0x02, 0x01}));
    EXPECT_EQ(getUint16WithStart(little, 0, false), 0x0102);
    EXPECT_EQ(getUint32WithStart(little, 0, true), std::nullopt);  // past the end
}

TEST(BackupRecords, ValuesReadBackByTypeOrNotAtAll) {
    // Offsets 0 to 3 serve the number types and 4 to 5 hold plain text. The final 0xC3 opens a
    // two-byte UTF-8 sequence that never ends, so the same three bytes from offset 4 fail as text
    // but pass as raw data.
    const Bytes b{0xFF, 0xFE, 0x00, 0x01, 'o', 'k', 0xC3};
    struct Case {
        int type;
        std::size_t start, length;
        fnd::Value expected;
    } cases[] = {
        {1, 0, 1, fnd::Value(255)},
        {2, 0, 2, fnd::Value(0xFFFE)},
        {3, 0, 4, fnd::Value(std::int64_t(0xFFFE0001))},
        {5, 4, 2, fnd::Value("ok")},
        {6, 4, 3, fnd::Value(fnd::Data{'o', 'k', 0xC3})},
        {1, 0, 2, fnd::Value()},   // a length that does not suit the type
        {5, 4, 3, fnd::Value()},   // not UTF-8
        {6, 5, 3, fnd::Value()},   // past the end
        {7, 0, 1, fnd::Value()},   // no such type
    };
    for (const auto& c : cases)
        EXPECT_EQ(getObjectWithType(b, c.type, c.start, c.length), c.expected) << c.type << " at " << c.start;
}

TEST(BackupRecords, RecordsCountTheirFieldsAndSkipUnknownIds) {
    const fnd::Value table = thingTable();
    Thing t;
    EXPECT_TRUE(t.serializeInfo(&table).empty());  // no field: not even the count byte
    t.values = {{"a", fnd::Value("x")}, {"b", fnd::Value(7)}, {"c", fnd::Value("later")}};
    const fnd::Data record = t.serializeInfo(&table);
    ASSERT_FALSE(record.empty());
    // The count covers all that was written, including "c", which only the reading half of the
    // table lacks.
    EXPECT_EQ(record[0], 3);
    Thing back;
    fnd::Data withTail = record;
    withTail.push_back(0xEE);  // the next record
    // The return value is the number of bytes consumed, so a caller can step to the next record.
    // Here that is 24: one count byte, then 6, 7 and 10 bytes for the three fields. The unknown
    // field 4 is stepped over by its length but still counted.
    EXPECT_EQ(back.deserializeInfo(withTail, &table), record.size());
    EXPECT_EQ(back.values, (fnd::Dictionary{{"a", fnd::Value("x")}, {"b", fnd::Value(7)}}));

    // Zero is the failure result. After the third field the bytes run out, so the promised fourth
    // has no header to read.
    fnd::Data overCount = record;
    overCount[0] = 4;  // says four fields, holds three
    EXPECT_EQ(Thing().deserializeInfo(overCount, &table), 0u);
    fnd::Data badLength = {1, 3, 0, 0, 0, 1, 7};  // a 16-bit field one byte long
    EXPECT_EQ(Thing().deserializeInfo(badLength, &table), 0u);
    // Field 4 claims nine bytes and has one. Skipping an unknown id must still check its length
    // against the end of the data.
    fnd::Data unknownPastEnd = {1, 4, 0, 0, 0, 9, 'x'};
    EXPECT_EQ(Thing().deserializeInfo(unknownPastEnd, &table), 0u);
}

// An all-day day stays that calendar day wherever the device is when it comes back.
TEST_F(DeviceZone, AllDayEventsTravelAsUtcDaysAndComeBackFloating) {
    moveTo("Asia/Shanghai");
    dev::Event e;
    e.allDay = true;
    e.startDate = at(*fnd::TimeZone::named("Asia/Shanghai"), 2013, 5, 10);
    e.endDate = at(*fnd::TimeZone::named("Asia/Shanghai"), 2013, 5, 10, 23, 59, 59);
    e.title = "生日";
    // The record has to be made before the device moves, because the calendar day is worked out in
    // the device's current zone.
    const fnd::Data record = BackupEvent(e).serializeInfo(nullptr, nullptr);
    // Midnight of 10 May in Shanghai is 16:00 UTC on 9 May, yet the exported value is 00:00 UTC on
    // 10 May: the day is kept, not the moment.
    EXPECT_EQ(BackupEvent(e).valueForKeyPath("startDate.timeIntervalSince1970"),
              fnd::Value(millisecondsSince1970(utc(2013, 5, 10))));

    // 00:00 UTC on 10 May is 19:00 on 9 May here, so a reader that took the stored value as a
    // moment would land on the wrong day.
    moveTo("America/Bogota");  // UTC-5
    dev::Event back;
    // Set beforehand to show that reading an all-day record clears a zone the event already had.
    back.timeZone = "Asia/Shanghai";
    ASSERT_EQ(BackupEvent(back).deserializeInfo(record), record.size());
    const fnd::TimeZone minus5 = *fnd::TimeZone::named("America/Bogota");
    EXPECT_TRUE(back.allDay);
    EXPECT_EQ(back.timeZone, std::nullopt);
    EXPECT_EQ(back.startDate, at(minus5, 2013, 5, 10));
    EXPECT_EQ(back.endDate, at(minus5, 2013, 5, 10, 23, 59, 59));
    EXPECT_EQ(back.title, "生日");
}

TEST(BackupRecords, ConversionsOfEachCalendarClass) {
    // Alarms: minutes before the start, as a 32-bit pattern.
    dev::Alarm before{std::nullopt, -900}, after{std::nullopt, 600};
    // Seconds relative to the start become minutes before it, so the sign flips: -900 / -60 = 15.
    EXPECT_EQ(BackupAlarm(before).valueForKey("relativeOffset"), fnd::Value(15));
    // Ten minutes after the start is -10 minutes before it, stored as 2^32 - 10 = 0xFFFFFFF6. The
    // value is unsigned and too large for a 32-bit int, hence the 64-bit one.
    EXPECT_EQ(BackupAlarm(after).valueForKey("relativeOffset"), fnd::Value(std::int64_t(0xFFFFFFF6)));
    dev::Alarm read;
    BackupAlarm(read).setValue(fnd::Value(15), "relativeOffset");
    EXPECT_EQ(read.relativeOffset, -900);
    // The reader must take the pattern as signed again: -10 times -60 gives 600 seconds.
    BackupAlarm(read).setValue(fnd::Value(std::int64_t(0xFFFFFFF6)), "relativeOffset");
    EXPECT_EQ(read.relativeOffset, 600);

    // Calendar colours: four bytes, or three for an opaque colour.
    dev::Calendar red;
    // Components run from 0 to 1 in the order red, green, blue, alpha, and each is scaled to a
    // byte, so 1 becomes 0xFF.
    red.color = {1, 0, 0, 1};
    EXPECT_EQ(BackupCalendar(red).valueForKey("CGColor"), fnd::Value(fnd::Data{0xFF, 0, 0, 0xFF}));
    for (const fnd::Data& bytes : {fnd::Data{0xFF, 0, 0, 0xFF}, fnd::Data{0xFF, 0, 0}}) {
        dev::Calendar c;
        BackupCalendar(c).setValue(fnd::Value(bytes), "CGColor");
        EXPECT_EQ(c.color, (std::vector<double>{1, 0, 0, 1}));
    }
    dev::Calendar untitled;
    BackupCalendar(untitled).setValue(fnd::Value(""), "title");
    EXPECT_EQ(untitled.title, "无标题的日历");

    // Attendees: pending is 3 both ways; completed has no field.
    dev::Participant p;
    p.status = dev::ParticipantStatus::Pending;
    EXPECT_EQ(BackupParticipant(p).valueForKey("participantStatus"), fnd::Value(3));
    dev::Participant q;
    BackupParticipant(q).setValue(fnd::Value(3), "participantStatus");
    EXPECT_EQ(q.status, dev::ParticipantStatus::Pending);
    p.status = dev::ParticipantStatus::Completed;
    EXPECT_TRUE(BackupParticipant(p).valueForKey("participantStatus").isNull());
    EXPECT_TRUE(BackupParticipant(p).valueForKey("favouriteColour").isNull());  // unknown keys read as absent
}

// The records write canceled as 2; it must read back as canceled, not tentative.
TEST(BackupRecords, EventStatusAndAvailabilityRoundTrip) {
    using S = dev::EventStatus;
    using A = dev::EventAvailability;
    // Each pair is the status put in and the one expected back. Tentative is lossy and returns as
    // None.
    const std::pair<S, S> statuses[] = {{S::None, S::None}, {S::Confirmed, S::Confirmed}, {S::Tentative, S::None},
                                        {S::Canceled, S::Canceled}};
    for (auto [in, out] : statuses) {
        dev::Event e, back;
        e.status = in;
        // The getter's value goes straight into the setter, so this checks the two conversions
        // against each other without any record bytes between them.
        BackupEvent(back).setValue(BackupEvent(e).valueForKey("status"), "status");
        EXPECT_EQ(back.status, out) << int(in);
    }
    // Five values go in and three come out: Unavailable folds into Busy and NotSupported into
    // Tentative.
    const std::pair<A, A> availabilities[] = {{A::Busy, A::Busy}, {A::Free, A::Free}, {A::Tentative, A::Tentative},
                                              {A::Unavailable, A::Busy}, {A::NotSupported, A::Tentative}};
    for (auto [in, out] : availabilities) {
        dev::Event e, back;
        e.availability = in;
        BackupEvent(back).setValue(BackupEvent(e).valueForKey("availability"), "availability");
        EXPECT_EQ(back.availability, out) << int(in);
    }
}

TEST(BackupShared, GlobalDictionaryAndByteCounts) {
    EXPECT_TRUE(GlobalDictionary::objectForKey("KeyNeverSet").isNull());
    GlobalDictionary::setObject(fnd::Value(true), "KeyFetchSchedulesStatus");
    // Storing null neither replaces nor removes the earlier value, so the key still reads true
    // below.
    GlobalDictionary::setObject(fnd::Value(), "KeyFetchSchedulesStatus");  // null is not stored
    EXPECT_TRUE(GlobalDictionary::objectForKey("KeyFetchSchedulesStatus").truth());
    GlobalDictionary::removeObjectForKey("KeyFetchSchedulesStatus");
    // The second removal finds no key and must do nothing. The dictionary is shared by the whole
    // process, so the test also leaves its key cleared.
    GlobalDictionary::removeObjectForKey("KeyFetchSchedulesStatus");
    EXPECT_TRUE(GlobalDictionary::objectForKey("KeyFetchSchedulesStatus").isNull());

    // A unit changes only above its limit: 1024 is still bytes, while 1025 / 1024 rounds to
    // 1.00KB. Likewise 1048576 stays at 1024.00KB and one byte more gives 1.00MB. A negative count
    // is printed as plain bytes.
    const std::pair<std::int32_t, const char*> sizes[] = {
        {0, "0字节"}, {1024, "1024字节"}, {1025, "1.00KB"}, {1048576, "1024.00KB"}, {1048577, "1.00MB"}, {-5, "-5字节"},
    };
    for (auto [bytes, text] : sizes) EXPECT_EQ(HumanReadable::humanReadableForByte(bytes), text) << bytes;
}
