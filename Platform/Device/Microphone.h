#pragma once
// The microphone, simulated. What it hears is set by tests and the simulator: silence (the
// default), a sine tone, the sound of a file (mixed to mono, resampled to whatever rate the reader
// asks for, then silence), or no microphone at all. Input queues pull their samples from here.
#include <cstddef>
#include <cstdint>
#include <string>

namespace dev {

class Microphone {
public:
    enum class Source { None, Silence, Tone, File };

    static void simulateSilence();
    // A sine of `hertz` at half of full scale.
    static void simulateTone(double hertz);
    // False with the reason when the file is missing or does not decode; the source then stays.
    static bool simulateFile(const std::string& path, std::string& error);
    // No input device: the audio session reports no input available.
    static void simulateNone();

    static Source source();
    static bool isAvailable();

    // Fills `frames` mono samples (-1 .. 1) at `sampleRate`, starting `startFrame` frames after the
    // reader began listening. With no microphone the samples are silence.
    static void read(double sampleRate, std::int64_t startFrame, float* out, std::size_t frames);
};

}  // namespace dev
