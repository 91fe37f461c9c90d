/*
 * Pins the byte layout of typed records: a 4-byte tag, a kind byte, an 8-byte length, the payload,
 * then 8 varying pad bytes, with the integers little-endian. The length counts payload and pad
 * together, so a record takes 13 bytes more than its length says. The appenders without a tag
 * write the bare value.
 */
#include <gtest/gtest.h>

#include "ZadiviDav/Data/Data+SafeBoxAppend.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"

namespace {

// The size comparison comes first and short-circuits, so the iterator never starts past the end of
// a record that came out short.
bool padOk(const fnd::Data& d, std::size_t from) {
    return d.size() == from + 8 && std::all_of(d.begin() + std::ptrdiff_t(from), d.end(), [](auto b) { return b >= 1 && b <= 127; });
}

TEST(SafeBoxTypedRecord, Uint16ExampleByteForByte) {
    fnd::Data d;
    appendUInt16(d, 0x1234, 0x10001);
    ASSERT_EQ(d.size(), 23u);
    // Tag 0x10001, kind 2, then length 10: 2 payload bytes plus 8 of pad.
    const fnd::Data head = {0x01, 0x00, 0x01, 0x00, 0x02, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12};
    EXPECT_EQ(fnd::Data(d.begin(), d.begin() + 15), head);
    EXPECT_TRUE(padOk(d, 15));
}

TEST(SafeBoxTypedRecord, KindsAndLengths) {
    struct Case {
        const char* name;
        void (*append)(fnd::Data&);
        std::uint8_t kind;
        std::uint64_t length;
        std::size_t size;
    };
    const Case cases[] = {
        {"u8", [](fnd::Data& d) { appendUInt8(d, 0xAB, 7); }, 1, 9, 22},
        {"u16", [](fnd::Data& d) { appendUInt16(d, 1, 7); }, 2, 10, 23},
        {"u32", [](fnd::Data& d) { appendUInt32(d, 0x01020304, 7); }, 3, 12, 25},
        {"u64", [](fnd::Data& d) { appendUInt64(d, 0x0102030405060708ULL, 7); }, 4, 16, 29},
        {"text 1.0.1", [](fnd::Data& d) { appendString(d, "1.0.1", 7); }, 5, 13, 26},
        {"empty text", [](fnd::Data& d) { appendString(d, std::string_view(), 7); }, 5, 8, 21},
        {"bytes", [](fnd::Data& d) { appendData(d, fnd::Data{9, 9, 9}, 7); }, 6, 11, 24},
        {"empty bytes", [](fnd::Data& d) { appendData(d, fnd::Data{}, 7); }, 6, 8, 21},
    };
    for (const auto& c : cases) {
        fnd::Data d;
        c.append(d);
        ASSERT_EQ(d.size(), c.size) << c.name;
        EXPECT_EQ(d[4], c.kind) << c.name;
        std::uint64_t length = 0;
        // Widened before the shift, since a byte promotes only to int and shifts reach 56 bits.
        for (int i = 0; i < 8; ++i) length |= std::uint64_t(d[5 + std::size_t(i)]) << (8 * i);
        EXPECT_EQ(length, c.length) << c.name;
        EXPECT_TRUE(padOk(d, c.size - 8)) << c.name;
    }
    fnd::Data d;
    appendUInt32(d, 0x01020304, 7);
    // The payload starts at 13, after 4 + 1 + 8 bytes; the table above checks no payload bytes.
    EXPECT_EQ(fnd::Data(d.begin() + 13, d.begin() + 17), (fnd::Data{4, 3, 2, 1}));
}

TEST(SafeBoxTypedRecord, PlainAppendersAreLittleEndianWithoutFraming) {
    fnd::Data d;
    // Only the case of one letter separates appendUint8 from the framing appendUInt8.
    appendUint8(d, 1);
    appendUint16(d, 0x0203);
    appendUint32(d, 0x04050607);
    appendUint64(d, 0x08090A0B0C0D0E0FULL);
    appendString(d, "hi");
    EXPECT_EQ(d, (fnd::Data{1, 3, 2, 7, 6, 5, 4, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 9, 8, 'h', 'i'}));
}

TEST(SafeBoxTypedRecord, PadBytesStayInOneTo127AndVary) {
    fnd::Data all;
    for (int i = 0; i < 500; ++i) {
        fnd::Data pad = getRemainData();
        ASSERT_EQ(pad.size(), 8u);
        all.insert(all.end(), pad.begin(), pad.end());
    }
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](auto b) { return b >= 1 && b <= 127; }));
    // With 4000 bytes drawn, an even spread would practically never miss either end of the range.
    EXPECT_NE(std::count(all.begin(), all.end(), 1), 0);
    EXPECT_NE(std::count(all.begin(), all.end(), 127), 0);
}

}  // namespace
