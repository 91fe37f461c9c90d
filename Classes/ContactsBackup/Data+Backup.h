#pragma once
// Fields of the calendar records: a one-byte field id, a big-endian 32-bit length and the value,
// typed by the record table:
//   1 unsigned 8-bit, 2 unsigned 16-bit, 3 unsigned 32-bit, 4 64-bit (all big-endian),
//   5 UTF-8 text without terminator, 6 raw bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "Foundation/Value.h"

namespace backup {

enum FieldType : int { kUInt8 = 1, kUInt16 = 2, kUInt32 = 3, kUInt64 = 4, kText = 5, kBytes = 6 };

void appendUINT8(fnd::Data& data, std::uint8_t value, std::uint8_t paraId);
void appendUINT16(fnd::Data& data, std::uint16_t value, std::uint8_t paraId);
void appendUINT32(fnd::Data& data, std::uint32_t value, std::uint8_t paraId);
void appendUINT64(fnd::Data& data, std::uint64_t value, std::uint8_t paraId);
void appendSTRING(fnd::Data& data, std::string_view text, std::uint8_t paraId);
void appendDATA(fnd::Data& data, std::span<const std::uint8_t> bytes, std::uint8_t paraId);
// A number as type 1 to 4 (its low bits); any other type writes nothing.
void appendNumber(fnd::Data& data, const fnd::Value& number, int type, std::uint8_t paraId);
// Type 5 writes the object as text, 6 as bytes, any other as a number.
void appendObj(fnd::Data& data, const fnd::Value& object, int type, std::uint8_t paraId);

// The value of `length` bytes at `start`, typed: an unsigned integer (a signed 64-bit one for
// type 4), text or bytes. Null when the range reaches past the data, the length does not suit the
// type (1, 2, 4 or 8 bytes for types 1 to 4), the type is not 1 to 6, or the text is not UTF-8.
fnd::Value getObjectWithType(std::span<const std::uint8_t> data, int type, std::size_t start, std::size_t length,
                             bool bigEndian = true);

}  // namespace backup
