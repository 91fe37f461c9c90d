/*
 * Writes typed values as fields and turns field bytes back into values. Each field writer puts
 * down the same head through appendHead, then the bare value; appendObj picks the writer from a
 * type number and leaves the integers to appendNumber. getObjectWithType reads no head, so its
 * caller must supply the value's own offset and length.
 */
#include "ContactsBackup/Data+Backup.h"

#include "ContactsBackup/Data+Extra.h"
#include "Foundation/Text.h"

namespace backup {

namespace {
void appendHead(fnd::Data& data, std::uint8_t paraId, std::size_t length) {
    // Two arguments select the plain byte writer; the overload with a field id would write a head
    // of its own.
    appendUINT8(data, paraId);
    appendUint32(data, std::uint32_t(length), true);
}
}  // namespace

void appendUINT8(fnd::Data& data, std::uint8_t value, std::uint8_t paraId) {
    appendHead(data, paraId, 1);
    appendUINT8(data, value);
}

void appendUINT16(fnd::Data& data, std::uint16_t value, std::uint8_t paraId) {
    // The length counts the value bytes only, not the head: 0x0102 under id 7 becomes 07 00 00 00
    // 02 01 02.
    appendHead(data, paraId, 2);
    appendUint16(data, value, true);
}

void appendUINT32(fnd::Data& data, std::uint32_t value, std::uint8_t paraId) {
    appendHead(data, paraId, 4);
    appendUint32(data, value, true);
}

void appendUINT64(fnd::Data& data, std::uint64_t value, std::uint8_t paraId) {
    appendHead(data, paraId, 8);
    appendUint64(data, value, true);
}

void appendSTRING(fnd::Data& data, std::string_view text, std::uint8_t paraId) {
    appendHead(data, paraId, text.size());
    appendString(data, text);
}

void appendDATA(fnd::Data& data, std::span<const std::uint8_t> bytes, std::uint8_t paraId) {
    appendHead(data, paraId, bytes.size());
    data.insert(data.end(), bytes.begin(), bytes.end());
}

void appendNumber(fnd::Data& data, const fnd::Value& number, int type, std::uint8_t paraId) {
    // A negative number keeps its two's complement bits and the casts below cut off the high ones,
    // so -1 as type 2 gives FF FF.
    const auto v = std::uint64_t(number.asInt());
    switch (type) {
    case backup::kUInt8: appendUINT8(data, std::uint8_t(v), paraId); break;
    case backup::kUInt16: appendUINT16(data, std::uint16_t(v), paraId); break;
    case backup::kUInt32: appendUINT32(data, std::uint32_t(v), paraId); break;
    case backup::kUInt64: appendUINT64(data, v, paraId); break;
    default: break;
    }
}

void appendObj(fnd::Data& data, const fnd::Value& object, int type, std::uint8_t paraId) {
    if (type == backup::kText) appendSTRING(data, object.asString(), paraId);
    else if (type == backup::kBytes) appendDATA(data, object.asData(), paraId);
    else appendNumber(data, object, type, paraId);
}

fnd::Value getObjectWithType(std::span<const std::uint8_t> data, int type, std::size_t start, std::size_t length,
                             bool bigEndian) {
    // Subtracting, rather than adding start and length, keeps a huge length from wrapping round
    // and passing.
    if (start > data.size() || length > data.size() - start) return {};
    static constexpr std::size_t kWidth[] = {0, 1, 2, 4, 8};
    // Once range and width both fit, the integer reads below cannot come back empty, which is why
    // they are dereferenced untested.
    if (type >= backup::kUInt8 && type <= backup::kUInt64 && length != kWidth[type]) return {};
    switch (type) {
    case backup::kUInt8: return fnd::Value(unsigned(data[start]));
    case backup::kUInt16: return fnd::Value(unsigned(*getUint16WithStart(data, start, bigEndian)));
    case backup::kUInt32: return fnd::Value(std::int64_t(*getUint32WithStart(data, start, bigEndian)));
    // A value of 2^63 or more comes back negative.
    case backup::kUInt64: return fnd::Value(std::int64_t(*getUint64WithStart(data, start, bigEndian)));
    case backup::kText: {
        std::string text(reinterpret_cast<const char*>(data.data() + start), length);
        if (!fnd::text::isValidUtf8(text)) return {};
        return fnd::Value(std::move(text));
    }
    case backup::kBytes: return fnd::Value(fnd::Data(data.begin() + std::ptrdiff_t(start), data.begin() + std::ptrdiff_t(start + length)));
    default: return {};
    }
}

}  // namespace backup
