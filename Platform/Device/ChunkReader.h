#pragma once
// Walks the chunks of an IFF-style sound container held in memory: RIFF/WAVE (32-bit little-endian
// sizes, even padding), AIFF (32-bit big-endian sizes, even padding) and CAF (64-bit big-endian
// sizes, where the last chunk may say "to the end of the file"). Every size is checked against the
// bytes there are; a chunk that runs past them stops the walk with an error, never a read outside.
#include <cstddef>
#include <cstdint>
#include <string>

namespace dev::audio {

enum class Endian { Little, Big };

struct ChunkLayout {
    Endian endian = Endian::Big;
    int sizeBytes = 4;          // 4 or 8
    bool padToEven = false;     // a payload of odd size is followed by one pad byte
    bool openEndedLast = false; // a size of all ones means "up to the end of the bytes" (CAF data)
};

struct Chunk {
    std::string id;              // four characters
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;        // payload bytes
    std::size_t offset = 0;      // of the payload, from the start of the walked bytes
};

class ChunkReader {
public:
    ChunkReader(const std::uint8_t* data, std::size_t size, ChunkLayout layout, std::size_t baseOffset = 0)
        : data_(data), size_(size), layout_(layout), base_(baseOffset) {}

    // The next chunk; false at the end (error() empty) or on a fault (error() says which).
    bool next(Chunk& out);
    const std::string& error() const { return error_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    ChunkLayout layout_;
    std::size_t base_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Fixed-width integers at a place the caller has checked.
std::uint16_t readU16(const std::uint8_t* p, Endian e);
std::uint32_t readU32(const std::uint8_t* p, Endian e);
std::uint64_t readU64(const std::uint8_t* p, Endian e);
double readF64BE(const std::uint8_t* p);
// The 80-bit IEEE extended float of AIFF's sample rate; NaN for values out of any sane range.
double readExtended80(const std::uint8_t* p);

}  // namespace dev::audio
