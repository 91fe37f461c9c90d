#include "Device/CafFile.h"

#include <cmath>
#include <cstring>

namespace dev::caf {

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

bool read(const std::uint8_t* data, std::size_t size, File& out, std::string& error) {
    out = File{};
    if (size < 8 || std::memcmp(data, "caff", 4) != 0) {
        error = "not a CAF file";
        return false;
    }
    if (audio::readU16(data + 4, audio::Endian::Big) != 1) {
        error = "unknown CAF version";
        return false;
    }
    audio::ChunkReader chunks(data + 8, size - 8, {audio::Endian::Big, 8, false, true}, 8);
    audio::Chunk c;
    bool haveDesc = false, haveData = false;
    while (chunks.next(c)) {
        if (out.chunks.empty() && c.id != "desc") {
            error = "the first CAF chunk is not the audio description";
            return false;
        }
        out.chunks.push_back(c);
        if (c.id == "desc") {
            if (haveDesc || c.size < 32) {
                error = haveDesc ? "two audio descriptions" : "audio description cut short";
                return false;
            }
            const Description& d = out.description = readDescription(c.data);
            if (!std::isfinite(d.sampleRate) || d.sampleRate <= 0) {
                error = "bad sample rate";
                return false;
            }
            haveDesc = true;
        } else if (c.id == "data") {
            if (haveData || c.size < 4) {
                error = haveData ? "two data chunks" : "data chunk without its edit count";
                return false;
            }
            out.audioData = c.data + 4;
            out.audioSize = c.size - 4;
            out.audioOffset = c.offset + 4;
            haveData = true;
        }
    }
    if (!chunks.error().empty()) {
        error = chunks.error();
        return false;
    }
    if (!haveDesc || !haveData) {
        error = haveDesc ? "no data chunk" : "no audio description";
        return false;
    }
    return true;
}

}  // namespace dev::caf
