/*
 * Steps through length-prefixed chunks, from memory or through a read callback, and decodes the
 * numbers their headers use. `next` reads the header at the current position, checks the claimed
 * size against the bytes left, fills in the chunk and moves past its payload.
 */
#include "Device/ChunkReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace dev::audio {

std::uint16_t readU16(const std::uint8_t* p, Endian e) {
    return e == Endian::Big ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
}

std::uint32_t readU32(const std::uint8_t* p, Endian e) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(p[e == Endian::Big ? i : 3 - i]) << (24 - 8 * i);
    return v;
}

std::uint64_t readU64(const std::uint8_t* p, Endian e) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(p[e == Endian::Big ? i : 7 - i]) << (56 - 8 * i);
    return v;
}

double readF64BE(const std::uint8_t* p) {
    std::uint64_t bits = readU64(p, Endian::Big);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

double readExtended80(const std::uint8_t* p) {
    int exponent = ((p[0] & 0x7F) << 8) | p[1];
    std::uint64_t mantissa = readU64(p + 2, Endian::Big);
    if (exponent == 0 && mantissa == 0) return 0;
    if (exponent == 0x7FFF) return std::numeric_limits<double>::quiet_NaN();
    // The mantissa holds its leading 1 explicitly, hence the extra 63. For 44100 the exponent is
    // 16398 and the mantissa 44100 * 2^48, so the scale is 2^-48.
    double v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) ? -v : v;
}

bool ChunkReader::readHead(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
    if (data_) {
        std::memcpy(out, data_ + (offset - base_), n);
        return true;
    }
    return source_ && source_(offset, out, n);
}

bool ChunkReader::next(Chunk& out) {
    const std::size_t head = 4 + std::size_t(layout_.sizeBytes);
    if (pos_ >= end_) return false;
    std::uint8_t p[12];
    if (end_ - pos_ < head || !readHead(pos_, p, head)) {
        error_ = "a chunk header is cut short";
        return false;
    }
    std::uint64_t declared = layout_.sizeBytes == 8 ? readU64(p + 4, layout_.endian) : readU32(p + 4, layout_.endian);
    // Cannot wrap below zero, because the check above made sure that a whole header fits.
    const std::uint64_t room = end_ - pos_ - head;
    out.declared = declared;
    // `out.declared` keeps the raw value; only the local size becomes the remaining room.
    if (layout_.openEndedLast && declared == std::numeric_limits<std::uint64_t>::max()) declared = room;
    if (declared > room) {
        if (!layout_.cutShortLast) {
            error_ = "chunk \"" + std::string(reinterpret_cast<const char*>(p), 4) + "\" claims " +
                     std::to_string(declared) + " bytes but " + std::to_string(room) + " remain";
            return false;
        }
        declared = room;
    }
    out.id.assign(reinterpret_cast<const char*>(p), 4);
    out.offset = pos_ + head;
    out.size = declared;
    out.data = data_ ? data_ + (out.offset - base_) : nullptr;
    pos_ = out.offset + out.size;
    if (out.size < out.declared) pos_ = end_;  // cut short: nothing can follow
    // With an 8-byte header at 0 and a size of 5, the payload ends at 13 and the next chunk starts
    // at 14. A missing pad byte at the very end is accepted.
    if (layout_.padToEven && (out.size & 1) && pos_ < end_) ++pos_;
    return true;
}

}  // namespace dev::audio
