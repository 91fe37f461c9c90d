#pragma once
// Decodes the sound files the app plays into samples: WAVE, AIFF and AIFC, and CAF with linear PCM
// (8, 16, 24 and 32-bit integers, 32 and 64-bit floats, either byte order), and MP3 through
// libmpg123. Whatever the bytes hold, a decode either fills the whole result or fails with a reason;
// it never reads outside them and never allocates more than a bounded multiple of their size.
#include <cstdint>
#include <string>
#include <vector>

namespace dev {

struct PCMAudio {
    double sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1 .. 1

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    double duration() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

enum class AudioFormat { Unknown, Wave, Aiff, Caf, Mp3 };

// The container the bytes start with.
AudioFormat sniffAudioFormat(const std::uint8_t* data, std::size_t size);

bool decodeAudio(const std::uint8_t* data, std::size_t size, PCMAudio& out, std::string& error);
bool decodeAudio(const std::vector<std::uint8_t>& bytes, PCMAudio& out, std::string& error);
// Reads at most 64 MiB.
bool decodeAudioFile(const std::string& path, PCMAudio& out, std::string& error);

}  // namespace dev
