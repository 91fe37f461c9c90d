/*
 * Turns integers into bytes and back by shifting, so the result does not depend on the machine's
 * own byte order. The public functions only fix the width; the two templates do the work and
 * mirror each other's shifts.
 */
#include "ContactsBackup/Data+Extra.h"

namespace backup {

namespace {
template <class T>
void appendInteger(fnd::Data& data, T value, bool bigEndian) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // For 0x01020304 the big-endian shifts run 24, 16, 8, 0 and give 01 02 03 04;
        // little-endian runs them the other way and gives 04 03 02 01.
        const std::size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - i : i);
        data.push_back(std::uint8_t(value >> shift));
    }
}

template <class T>
std::optional<T> readInteger(std::span<const std::uint8_t> data, std::size_t start, bool bigEndian) {
    // The start is tested first because the unsigned subtraction would wrap to a huge count if it
    // lay past the end.
    if (start > data.size() || data.size() - start < sizeof(T)) return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const std::size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - i : i);
        // The byte is widened to T before the shift: a 64-bit value needs shifts up to 56, too far
        // for an int.
        value |= T(data[start + i]) << shift;
    }
    return value;
}
}  // namespace

void appendUINT8(fnd::Data& data, std::uint8_t value) { data.push_back(value); }
void appendUint16(fnd::Data& data, std::uint16_t value, bool toBigEndian) { appendInteger(data, value, toBigEndian); }
void appendUint32(fnd::Data& data, std::uint32_t value, bool toBigEndian) { appendInteger(data, value, toBigEndian); }
void appendUint64(fnd::Data& data, std::uint64_t value, bool toBigEndian) { appendInteger(data, value, toBigEndian); }
void appendString(fnd::Data& data, std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }

std::optional<std::uint16_t> getUint16WithStart(std::span<const std::uint8_t> data, std::size_t start, bool bigEndian) {
    return readInteger<std::uint16_t>(data, start, bigEndian);
}
std::optional<std::uint32_t> getUint32WithStart(std::span<const std::uint8_t> data, std::size_t start, bool bigEndian) {
    return readInteger<std::uint32_t>(data, start, bigEndian);
}
std::optional<std::uint64_t> getUint64WithStart(std::span<const std::uint8_t> data, std::size_t start, bool bigEndian) {
    return readInteger<std::uint64_t>(data, start, bigEndian);
}

}  // namespace backup
