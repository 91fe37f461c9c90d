#include "Device/CafFile.h"

#include <cmath>
#include <cstring>

namespace dev::caf {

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
            Description& d = out.description;
            d.sampleRate = audio::readF64BE(c.data);
            d.formatID = audio::readU32(c.data + 8, audio::Endian::Big);
            d.formatFlags = audio::readU32(c.data + 12, audio::Endian::Big);
            d.bytesPerPacket = audio::readU32(c.data + 16, audio::Endian::Big);
            d.framesPerPacket = audio::readU32(c.data + 20, audio::Endian::Big);
            d.channelsPerFrame = audio::readU32(c.data + 24, audio::Endian::Big);
            d.bitsPerChannel = audio::readU32(c.data + 28, audio::Endian::Big);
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
