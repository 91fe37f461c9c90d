// An hour of recording: 7,200 buffers of 16,000 bytes (half a second of 16 kHz mono 16-bit each)
// through the CAF writer, which brings the data size up to date after every buffer, beside a plain
// write of the same bytes to a file. Compare the two wall times.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Device/AudioFile.h"
#include "Foundation/Sandbox.h"
#include "bench/TempFolder.h"

namespace {
// One iteration writes 7,200 x 16,000 = 115,200,000 bytes; at 2 bytes a sample and 16,000 samples
// a second that is 3,600 seconds of sound.
constexpr int kBuffers = 7200;
constexpr std::uint32_t kBufferBytes = 16000;

const std::string& folder() { return bench::temporaryFolder(); }

// Made on the first call and shared by both benchmarks, so they write the same bytes. The product
// is cut to its low byte: index 9 gives 279, stored as 23.
const std::vector<std::uint8_t>& buffer() {
    static const std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> v(kBufferBytes);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::uint8_t(i * 31);
        return v;
    }();
    return b;
}

void BM_CafWriterHour(benchmark::State& state) {
    const std::string path = folder() + "/hour.caf";
    dev::AudioStreamBasicDescription f;
    f.sampleRate = 16000;
    f.formatID = dev::kAudioFormatLinearPCM;
    f.formatFlags = dev::kAudioFormatFlagIsSignedInteger | dev::kAudioFormatFlagIsPacked;
    f.bitsPerChannel = 16;
    f.bytesPerFrame = f.bytesPerPacket = 2;
    f.framesPerPacket = 1;
    f.channelsPerFrame = 1;
    // Called here for its side effect: the bytes are made before the timed loop starts.
    buffer();
    for (auto _ : state) {
        std::unique_ptr<dev::AudioFile> file;
        if (dev::AudioFile::createWithPath(path, dev::kAudioFileCAFType, f, file) != 0) state.SkipWithError("create");
        for (int i = 0; i < kBuffers; ++i) {
            // A packet is one 2-byte frame, so a buffer holds 8,000 packets and buffer 3 starts at
            // packet 24,000.
            std::uint32_t packets = kBufferBytes / 2;
            if (file->writePackets(kBufferBytes, std::int64_t(i) * packets, packets, buffer().data()) != 0)
                state.SkipWithError("write");
        }
        file->close();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * std::int64_t(kBuffers) * kBufferBytes);
}
// Wall time is the measure because waiting on the disk does not show in CPU time.
BENCHMARK(BM_CafWriterHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteHour(benchmark::State& state) {
    const std::string path = folder() + "/hour.raw";
    buffer();
    for (auto _ : state) {
        // O_TRUNC empties the last iteration's file, so each iteration writes a file from nothing.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) state.SkipWithError("open");
        for (int i = 0; i < kBuffers; ++i)
            if (::write(fd, buffer().data(), kBufferBytes) != ssize_t(kBufferBytes)) state.SkipWithError("write");
        ::close(fd);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * std::int64_t(kBuffers) * kBufferBytes);
}
BENCHMARK(BM_PlainWriteHour)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
