#pragma once
// Walks the chunks of an IFF-style sound container: RIFF/WAVE (32-bit little-endian sizes, even
// padding), AIFF (32-bit big-endian sizes, even padding) and CAF (64-bit big-endian sizes, where the
// last chunk may say "to the end of the file"). The bytes are either in memory or read from a source
// (a file), where only the chunk headers are read. Every size is checked against the bytes there
// are; a chunk that runs past them stops the walk with an error (or, where the layout allows it, is
// cut to what is there), never a read outside.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace dev::audio {

enum class Endian { Little, Big };

// Reads `length` bytes at `offset` into `out`; false when the source cannot give them all.
using ByteSource = std::function<bool(std::uint64_t offset, void* out, std::size_t length)>;

struct ChunkLayout {
    Endian endian = Endian::Big;
    int sizeBytes = 4;          // 4 or 8
    bool padToEven = false;     // a payload of odd size is followed by one pad byte
    bool openEndedLast = false; // a size of all ones means "up to the end of the bytes" (CAF data)
    // A chunk that claims more than remains is the last one, cut to what remains (a recording that
    // was never finished), instead of an error.
    bool cutShortLast = false;
};

struct Chunk {
    std::string id;              // four characters
    const std::uint8_t* data = nullptr;  // the payload, in walks over memory
    std::uint64_t size = 0;      // payload bytes there are
    std::uint64_t declared = 0;  // the size field as written (may exceed size when cut short)
    std::uint64_t offset = 0;    // of the payload, from the start of the walked bytes
};

class ChunkReader {
public:
    // Over `size` bytes in memory, whose first byte is at `baseOffset` of the file.
    ChunkReader(const std::uint8_t* data, std::size_t size, ChunkLayout layout, std::size_t baseOffset = 0)
        : data_(data), base_(baseOffset), pos_(baseOffset), end_(baseOffset + size), layout_(layout) {}
    // Over a file of `end` bytes whose chunks start at `begin`; offsets are the file's.
    ChunkReader(ByteSource source, std::uint64_t begin, std::uint64_t end, ChunkLayout layout)
        : source_(std::move(source)), pos_(begin), end_(end), layout_(layout) {}

    // The next chunk; false at the end (error() empty) or on a fault (error() says which).
    bool next(Chunk& out);
    const std::string& error() const { return error_; }

private:
    bool readHead(std::uint64_t offset, std::uint8_t* out, std::size_t n) const;

    const std::uint8_t* data_ = nullptr;
    ByteSource source_;
    std::uint64_t base_ = 0;
    std::uint64_t pos_;
    std::uint64_t end_;
    ChunkLayout layout_;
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
