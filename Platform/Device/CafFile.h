#pragma once
// The Core Audio Format container: a "caff" header and chunks of 64-bit big-endian sizes. This
// reader checks the header, walks the chunks and decodes the audio description ("desc"); it keeps
// the place of the sample data ("data", after its edit count) and of every chunk, so that the
// decoder, a writer and a duration probe share one view of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Device/ChunkReader.h"

namespace dev::caf {

// The audio description of the "desc" chunk.
struct Description {
    double sampleRate = 0;
    std::uint32_t formatID = 0;  // 'lpcm' for linear PCM
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
};

constexpr std::uint32_t kFormatLinearPCM = 0x6C70636D;  // 'lpcm'
constexpr std::uint32_t kFlagIsFloat = 1u << 0;
constexpr std::uint32_t kFlagIsLittleEndian = 1u << 1;

// The fields of a "desc" payload; `d` holds at least its 32 bytes.
Description readDescription(const std::uint8_t* d);

struct File {
    Description description;
    std::vector<audio::Chunk> chunks;  // in file order, pointing into the bytes read
    const std::uint8_t* audioData = nullptr;
    std::size_t audioSize = 0;  // bytes of sample data (after the edit count)
    std::size_t audioOffset = 0;
};

// False with the reason in `error` when the bytes are not a well-formed CAF file with one "desc"
// chunk first and one "data" chunk. The File points into `data`, which must outlive it.
bool read(const std::uint8_t* data, std::size_t size, File& out, std::string& error);

}  // namespace dev::caf
