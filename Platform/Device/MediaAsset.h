#pragma once
// The media asset of a sound file: its duration, read from the file's own header. Linear PCM in a
// CAF ('caff') or WAVE ('RIFF'/'WAVE') file is understood; anything else, or a header that does not
// hold together, has a duration of 0.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Device/ChunkReader.h"

namespace dev {

// Where the samples of a linear-PCM sound lie and how they are laid out.
struct PcmLayout {
    double sampleRate = 0;          // frames a second
    std::uint32_t channels = 0;
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t bytesPerFrame = 0;
    bool floatingPoint = false;
    bool bigEndian = false;         // CAF may store big-endian samples; WAVE never does
    std::uint64_t dataOffset = 0;   // first sample byte
    std::uint64_t dataLength = 0;   // sample bytes, cut to what the file holds
    double duration() const { return bytesPerFrame && sampleRate > 0 ? double(dataLength / bytesPerFrame) / sampleRate : 0; }
};

using ByteSource = audio::ByteSource;

// Walks the chunks of a CAF or WAVE file of `fileSize` bytes. Every size and offset is checked
// against the file, so a short, long or garbled header gives nothing rather than a wrong layout.
std::optional<PcmLayout> readPcmLayout(const ByteSource& source, std::uint64_t fileSize);
std::optional<PcmLayout> readPcmLayout(const std::uint8_t* bytes, std::size_t size);

class MediaAsset {
public:
    explicit MediaAsset(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // Seconds of sound; 0 when the file is missing, unreadable or not linear PCM in CAF or WAVE.
    double duration() const;
    // Nothing when the file is not linear PCM in CAF or WAVE, or cannot be read; `readFailed` (when
    // given) tells the second apart: a read of the file failed, so what it holds is not known.
    std::optional<PcmLayout> pcmLayout(bool* readFailed = nullptr) const;

private:
    std::string path_;
};

}  // namespace dev
