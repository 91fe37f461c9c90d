#pragma once
// Integers in either byte order, appended to a byte buffer and read back at an offset: the
// calendar records use big-endian, the backup service's upload body and restore stream
// little-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "Foundation/Value.h"

namespace backup {

void appendUINT8(fnd::Data& data, std::uint8_t value);
void appendUint16(fnd::Data& data, std::uint16_t value, bool toBigEndian);
void appendUint32(fnd::Data& data, std::uint32_t value, bool toBigEndian);
void appendUint64(fnd::Data& data, std::uint64_t value, bool toBigEndian);
// The text's UTF-8 bytes, without length or terminator.
void appendString(fnd::Data& data, std::string_view text);

// The value at the offset; nothing when it does not lie wholly inside the bytes.
std::optional<std::uint16_t> getUint16WithStart(std::span<const std::uint8_t> data, std::size_t start, bool bigEndian);
std::optional<std::uint32_t> getUint32WithStart(std::span<const std::uint8_t> data, std::size_t start, bool bigEndian);
std::optional<std::uint64_t> getUint64WithStart(std::span<const std::uint8_t> data, std::size_t start, bool bigEndian);

}  // namespace backup
