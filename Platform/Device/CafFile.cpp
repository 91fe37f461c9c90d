/*
 * Reads a CAF file through a callback that fetches bytes at an offset, so the same walk serves
 * files and memory. After the header check it takes chunks one by one until it has both the audio
 * description and the sample data, in either order, and skips other kinds. Samples are located,
 * not loaded. The memory overload wraps its buffer in such a callback and turns the offset found
 * into a pointer.
 */
#include "Device/CafFile.h"

#include <cmath>
#include <cstring>

namespace dev::caf {

// One 8-byte double and six 4-byte integers fill the 32 bytes exactly, the last one starting at
// 28.
Description readDescription(const std::uint8_t* d) {
    Description out;
    out.sampleRate = audio::readF64BE(d);
    out.formatID = audio::readU32(d + 8, audio::Endian::Big);
    out.formatFlags = audio::readU32(d + 12, audio::Endian::Big);
    out.bytesPerPacket = audio::readU32(d + 16, audio::Endian::Big);
    out.framesPerPacket = audio::readU32(d + 20, audio::Endian::Big);
    out.channelsPerFrame = audio::readU32(d + 24, audio::Endian::Big);
    out.bitsPerChannel = audio::readU32(d + 28, audio::Endian::Big);
    return out;
}

bool read(const audio::ByteSource& source, std::uint64_t size, File& out, std::string& error) {
    // Clears results of an earlier read. After a failure some fields may already be filled, so
    // they count only when true is returned.
    out = File{};
    auto fail = [&error](const char* why) {
        error = why;
        return false;
    };
    std::uint8_t head[8];
    if (size < 8 || !source(0, head, 8) || std::memcmp(head, "caff", 4) != 0) return fail("not a CAF file");
    if (audio::readU16(head + 4, audio::Endian::Big) != 1) return fail("unknown CAF version");
    audio::ChunkReader chunks(source, 8, size, {audio::Endian::Big, 8, false, true, true});
    audio::Chunk c;
    bool haveDesc = false, haveData = false;
    for (int n = 0; !(haveDesc && haveData); ++n) {
        // Checked before the next chunk is fetched: 4096 chunks are examined, and needing one more
        // is the failure.
        if (n == kMaxChunks) return fail("too many CAF chunks");
        if (!chunks.next(c)) {
            if (!chunks.error().empty()) {
                error = chunks.error();
                return false;
            }
            return fail(haveDesc ? "no data chunk" : "no audio description");
        }
        // Read as signed, a size with all 64 bits set becomes -1, the "to the end" mark that only
        // a data chunk may carry.
        const auto declared = std::int64_t(c.declared);
        if (c.id == "data") {
            // Whatever the size claims, the edit count must be there: a file cut off inside it
            // has no first sample to point at.
            if ((declared != -1 && declared < 4) || c.size < 4) return fail("data chunk without its edit count");
            // The edit count takes the first 4 bytes: a chunk holding 1004 bytes has 1000 of
            // samples. One of exactly 4 is accepted with none.
            out.audioOffset = c.offset + 4;
            out.audioSize = c.size - 4;
            haveData = true;
        } else if (declared < 0) {
            return fail("a CAF chunk of negative size");
        } else if (c.id == "desc") {
            std::uint8_t d[32];
            if (haveDesc) return fail("two audio descriptions");
            if (c.size < 32 || !source(c.offset, d, 32)) return fail("audio description cut short");
            out.description = readDescription(d);
            // The finite check is needed for NaN, which would pass the comparison with 0.
            if (!std::isfinite(out.description.sampleRate) || out.description.sampleRate <= 0) return fail("bad sample rate");
            haveDesc = true;
        }
    }
    return true;
}

bool read(const std::uint8_t* data, std::size_t size, File& out, std::string& error) {
    const bool ok = read(
        [data, size](std::uint64_t offset, void* to, std::size_t n) {
            // Testing the offset first keeps size - offset from wrapping; adding offset and n
            // instead could overflow and let a bad range through.
            if (offset > size || n > size - offset) return false;
            std::memcpy(to, data + offset, n);
            return true;
        },
        data ? size : 0, out, error);
    // Set on success only, when the offset is known to lie within the buffer. Null data is read as
    // size 0 and fails at the header.
    if (ok) out.audioData = data + out.audioOffset;
    return ok;
}

}  // namespace dev::caf
