#pragma once
// The Core Audio Format container: a "caff" header and chunks of 64-bit big-endian sizes. The one
// reader of the project's CAF files (the player's decoder and the duration probe): it checks the
// header, walks the chunks in whatever order they come, decodes the audio description ("desc")
// and finds the sample data ("data", after its edit count). A data chunk that claims more than
// the file holds (a recording cut short) or runs "to the end" (size -1) holds what is there. The
// walk reads chunk heads only and gives up after kMaxChunks chunks, so a file of countless empty
// chunks costs neither time nor memory.
#include <cstddef>
#include <cstdint>
#include <string>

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
// Real files hold a handful of chunks.
constexpr int kMaxChunks = 4096;

// The fields of a "desc" payload; `d` holds at least its 32 bytes.
Description readDescription(const std::uint8_t* d);

struct File {
    Description description;
    std::uint64_t audioOffset = 0;  // of the first sample byte (after the edit count)
    std::uint64_t audioSize = 0;    // bytes of sample data the file holds
    const std::uint8_t* audioData = nullptr;  // the samples, when read from memory
};

// False with the reason in `error` when the bytes are not a well-formed CAF file with one audio
// description and a data chunk. Read from memory, the File points into `data`, which must outlive
// it.
bool read(const audio::ByteSource& source, std::uint64_t size, File& out, std::string& error);
bool read(const std::uint8_t* data, std::size_t size, File& out, std::string& error);

}  // namespace dev::caf
