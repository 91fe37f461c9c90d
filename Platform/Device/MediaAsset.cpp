#include "Device/MediaAsset.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Foundation/FileManager.h"

namespace dev {

namespace {

// A walk stops after this many chunks: real files have a handful, and a file of millions of empty
// chunks must not keep the caller busy.
constexpr int kMaxChunks = 4096;
constexpr double kMaxSampleRate = 1e7;

std::uint64_t be(const std::uint8_t* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

std::uint64_t le(const std::uint8_t* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

struct Reader {
    const ByteSource& source;
    std::uint64_t size;
    // Reads exactly n bytes at offset, never past the end of the file.
    bool read(std::uint64_t offset, void* out, std::size_t n) const {
        return offset <= size && n <= size - offset && source(offset, out, n);
    }
};

bool plausible(const PcmLayout& l) {
    return std::isfinite(l.sampleRate) && l.sampleRate > 0 && l.sampleRate <= kMaxSampleRate && l.channels > 0 &&
           l.bitsPerChannel > 0 && l.bytesPerFrame > 0 &&
           std::uint64_t(l.bitsPerChannel) * l.channels <= std::uint64_t(l.bytesPerFrame) * 8;
}

// The sample bytes a data chunk claims, cut to what the file holds after its start.
std::uint64_t available(std::uint64_t claimed, std::uint64_t start, std::uint64_t fileSize) {
    return start >= fileSize ? 0 : std::min(claimed, fileSize - start);
}

// CAF: "caff", version 1, flags; then chunks of a four-character type and a signed 64-bit
// big-endian size. 'desc' describes the format, 'data' opens with a 4-byte edit count; a data size
// of -1 means the samples run to the end of the file.
std::optional<PcmLayout> readCaf(const Reader& r) {
    std::uint8_t head[8];
    if (!r.read(0, head, 8) || be(head + 4, 2) != 1) return std::nullopt;
    std::optional<PcmLayout> format;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> data;  // offset, length
    std::uint64_t at = 8;
    for (int n = 0; n < kMaxChunks && at < r.size && !(format && data); ++n) {
        std::uint8_t chunk[12];
        if (!r.read(at, chunk, 12)) return std::nullopt;
        const std::int64_t size = std::int64_t(be(chunk + 4, 8));
        const std::uint64_t body = at + 12;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (size == -1) {
                if (body + 4 > r.size) return std::nullopt;
                data = {{body + 4, r.size - body - 4}};
                break;  // runs to the end: nothing can follow
            }
            if (size < 4) return std::nullopt;
            data = {{body + 4, available(std::uint64_t(size) - 4, body + 4, r.size)}};
        } else if (size < 0) {
            return std::nullopt;
        }
        if (std::memcmp(chunk, "desc", 4) == 0) {
            std::uint8_t d[32];
            if (size < 32 || !r.read(body, d, 32)) return std::nullopt;
            if (std::memcmp(d + 8, "lpcm", 4) != 0) return std::nullopt;
            const std::uint32_t flags = std::uint32_t(be(d + 12, 4));
            const std::uint32_t bytesPerPacket = std::uint32_t(be(d + 16, 4));
            const std::uint32_t framesPerPacket = std::uint32_t(be(d + 20, 4));
            if (framesPerPacket != 1) return std::nullopt;  // linear PCM packs one frame a packet
            PcmLayout l;
            l.sampleRate = std::bit_cast<double>(be(d, 8));
            l.channels = std::uint32_t(be(d + 24, 4));
            l.bitsPerChannel = std::uint32_t(be(d + 28, 4));
            l.bytesPerFrame = bytesPerPacket;
            l.floatingPoint = flags & 1;
            l.bigEndian = !(flags & 2);
            format = l;
        }
        if (std::uint64_t(size) > r.size - body) break;  // the last chunk, cut short
        at = body + std::uint64_t(size);
    }
    if (!format || !data) return std::nullopt;
    format->dataOffset = data->first;
    format->dataLength = data->second;
    return plausible(*format) ? format : std::nullopt;
}

// WAVE: "RIFF", a 32-bit little-endian size, "WAVE"; then chunks of a four-character id and a
// 32-bit size, each padded to an even length. 'fmt ' holds the format, 'data' the samples.
std::optional<PcmLayout> readWave(const Reader& r) {
    std::optional<PcmLayout> format;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> data;
    std::uint64_t at = 12;
    for (int n = 0; n < kMaxChunks && at < r.size && !(format && data); ++n) {
        std::uint8_t chunk[8];
        if (!r.read(at, chunk, 8)) return std::nullopt;
        const std::uint64_t size = le(chunk + 4, 4);
        const std::uint64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::uint8_t f[40] = {};
            if (size < 16 || !r.read(body, f, std::size_t(std::min<std::uint64_t>(size, 40)))) return std::nullopt;
            std::uint32_t tag = std::uint32_t(le(f, 2));
            if (tag == 0xFFFE) {  // extensible: the sub-format's first two bytes are the real tag
                if (size < 40) return std::nullopt;
                tag = std::uint32_t(le(f + 24, 2));
            }
            if (tag != 1 && tag != 3) return std::nullopt;
            PcmLayout l;
            l.channels = std::uint32_t(le(f + 2, 2));
            l.sampleRate = double(le(f + 4, 4));
            l.bytesPerFrame = std::uint32_t(le(f + 12, 2));
            l.bitsPerChannel = std::uint32_t(le(f + 14, 2));
            l.floatingPoint = tag == 3;
            format = l;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = {{body, available(size, body, r.size)}};
        }
        const std::uint64_t padded = size + (size & 1);
        if (padded > r.size - std::min(body, r.size)) break;  // the last chunk, cut short
        at = body + padded;
    }
    if (!format || !data) return std::nullopt;
    format->dataOffset = data->first;
    format->dataLength = data->second;
    return plausible(*format) ? format : std::nullopt;
}

}  // namespace

std::optional<PcmLayout> readPcmLayout(const ByteSource& source, std::uint64_t fileSize) {
    if (!source) return std::nullopt;
    const Reader r{source, fileSize};
    std::uint8_t magic[12];
    if (!r.read(0, magic, 12)) return std::nullopt;
    if (std::memcmp(magic, "caff", 4) == 0) return readCaf(r);
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0) return readWave(r);
    return std::nullopt;
}

std::optional<PcmLayout> readPcmLayout(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes) return std::nullopt;
    return readPcmLayout(
        [bytes, size](std::uint64_t offset, void* out, std::size_t n) {
            if (offset > size || n > size - offset) return false;
            std::memcpy(out, bytes + offset, n);
            return true;
        },
        size);
}

std::optional<PcmLayout> MediaAsset::pcmLayout() const {
    auto file = fnd::FileHandle::open(path_, fnd::FileHandle::Mode::Read);
    if (!file) return std::nullopt;
    return readPcmLayout(
        [&file](std::uint64_t offset, void* out, std::size_t n) { return file->seek(offset) && file->read(out, n) == n; },
        file->length());
}

double MediaAsset::duration() const {
    auto layout = pcmLayout();
    return layout ? layout->duration() : 0;
}

}  // namespace dev
