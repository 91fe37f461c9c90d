#include "Device/MediaAsset.h"

#include <cmath>
#include <cstring>

#include "Device/CafFile.h"
#include "Foundation/FileManager.h"

namespace dev {

namespace {

// A walk stops after this many chunks: real files have a handful, and a file of millions of empty
// chunks must not keep the caller busy.
constexpr int kMaxChunks = caf::kMaxChunks;
constexpr double kMaxSampleRate = 1e7;

using audio::Endian;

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

// The chunks of a file whose last chunk may be cut short: a recording's data chunk often claims
// more than was written.
audio::ChunkReader chunksOf(const Reader& r, std::uint64_t begin, audio::ChunkLayout layout) {
    layout.cutShortLast = true;
    return audio::ChunkReader([&r](std::uint64_t offset, void* out, std::size_t n) { return r.read(offset, out, n); },
                              begin, r.size, layout);
}

std::optional<PcmLayout> readCaf(const Reader& r) {
    caf::File file;
    std::string error;
    if (!caf::read([&r](std::uint64_t offset, void* out, std::size_t n) { return r.read(offset, out, n); }, r.size, file, error))
        return std::nullopt;
    const caf::Description& desc = file.description;
    if (desc.formatID != caf::kFormatLinearPCM) return std::nullopt;
    if (desc.framesPerPacket != 1) return std::nullopt;  // linear PCM packs one frame a packet
    PcmLayout l;
    l.sampleRate = desc.sampleRate;
    l.channels = desc.channelsPerFrame;
    l.bitsPerChannel = desc.bitsPerChannel;
    l.bytesPerFrame = desc.bytesPerPacket;
    l.floatingPoint = desc.formatFlags & caf::kFlagIsFloat;
    l.bigEndian = !(desc.formatFlags & caf::kFlagIsLittleEndian);
    l.dataOffset = file.audioOffset;
    l.dataLength = file.audioSize;
    return plausible(l) ? std::optional<PcmLayout>(l) : std::nullopt;
}

// WAVE: "RIFF", a 32-bit little-endian size, "WAVE"; then chunks of a four-character id and a
// 32-bit size, each padded to an even length. 'fmt ' holds the format, 'data' the samples.
std::optional<PcmLayout> readWave(const Reader& r) {
    std::optional<PcmLayout> format;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> data;
    audio::ChunkReader chunks = chunksOf(r, 12, {Endian::Little, 4, true, false});
    audio::Chunk c;
    for (int n = 0; n < kMaxChunks && !(format && data); ++n) {
        if (!chunks.next(c)) {
            if (!chunks.error().empty()) return std::nullopt;
            break;
        }
        if (c.id == "fmt ") {
            std::uint8_t f[40] = {};
            if (c.declared < 16 || !r.read(c.offset, f, std::size_t(std::min<std::uint64_t>(c.declared, 40))))
                return std::nullopt;
            std::uint32_t tag = audio::readU16(f, Endian::Little);
            if (tag == 0xFFFE) {  // extensible: the sub-format's first two bytes are the real tag
                if (c.declared < 40) return std::nullopt;
                tag = audio::readU16(f + 24, Endian::Little);
            }
            if (tag != 1 && tag != 3) return std::nullopt;
            PcmLayout l;
            l.channels = audio::readU16(f + 2, Endian::Little);
            l.sampleRate = double(audio::readU32(f + 4, Endian::Little));
            l.bytesPerFrame = audio::readU16(f + 12, Endian::Little);
            l.bitsPerChannel = audio::readU16(f + 14, Endian::Little);
            l.floatingPoint = tag == 3;
            format = l;
        } else if (c.id == "data") {
            data = {{c.offset, c.size}};
        }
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

std::optional<PcmLayout> MediaAsset::pcmLayout(bool* readFailed) const {
    if (readFailed) *readFailed = false;
    auto file = fnd::FileHandle::open(path_, fnd::FileHandle::Mode::Read);
    if (!file) return std::nullopt;
    auto layout = readPcmLayout(
        [&file](std::uint64_t offset, void* out, std::size_t n) { return file->seek(offset) && file->read(out, n) == n; },
        file->length());
    if (!layout && readFailed) *readFailed = file->readFailed();
    return layout;
}

double MediaAsset::duration() const {
    auto layout = pcmLayout();
    return layout ? layout->duration() : 0;
}

}  // namespace dev
