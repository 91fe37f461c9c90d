// The vault container format on a 100 MB video: enciphering in place, deciphering to a file and
// into memory, against a plain copy of the same file and against a copy made durable (as `cp`
// then `sync`): the round trip syncs the file twice. The 100 MB file is made before any timing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"

namespace {

constexpr std::size_t kSize = 100 * 1000 * 1000;
constexpr const char* kKey = "bench-k1";

struct Files {
    std::string root, plain, work, out;
    Files() {
        root = fnd::Sandbox::makeTemporaryRoot("halvern-bench");
        fnd::Sandbox::setRoot(root);
        plain = fnd::path::join(fnd::Sandbox::tmp(), "plain.mov");
        work = fnd::path::join(fnd::Sandbox::tmp(), "work.mov");
        out = fnd::path::join(fnd::Sandbox::tmp(), "out.mov");
        fnd::Data d(kSize);
        std::mt19937_64 g(1);
        for (std::size_t i = 0; i + 8 <= d.size(); i += 8) {
            std::uint64_t v = g();
            std::memcpy(d.data() + i, &v, 8);
        }
        fnd::FileManager::writeFile(plain, d);
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Files& files() {
    static Files f;
    return f;
}

void copyPlain(const std::string& to) {
    std::filesystem::remove(to);
    std::filesystem::copy_file(files().plain, to);
}

void BM_PlainCopy(benchmark::State& state) {
    files();
    for (auto _ : state) copyPlain(files().out);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_PlainCopyAndSync(benchmark::State& state) {
    files();
    for (auto _ : state) {
        copyPlain(files().out);
        const int fd = ::open(files().out.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("sync");
        if (fd >= 0) ::close(fd);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

// Into the container where the file lies, then back out to a plain file: the round trip a video
// makes from import to playback.
void BM_PlainReadToMemory(benchmark::State& state) {
    files();
    for (auto _ : state) {
        auto data = fnd::FileManager::readFile(files().plain);
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_ContainerRoundTrip(benchmark::State& state) {
    files();
    for (auto _ : state) {
        state.PauseTiming();
        copyPlain(files().work);
        state.ResumeTiming();
        if (AudioEncodeFile::convertAudioWithPath(files().work, kKey, 2) != 0) state.SkipWithError("encipher");
        if (AudioEncodeFile::audioConvertorWithPath(files().work, files().out, kKey, 2) != 0) state.SkipWithError("decipher");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_ContainerInPlace(benchmark::State& state) {
    files();
    for (auto _ : state) {
        state.PauseTiming();
        copyPlain(files().work);
        state.ResumeTiming();
        if (AudioEncodeFile::convertAudioWithPath(files().work, kKey, 2) != 0) state.SkipWithError("encipher");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_ContainerToFile(benchmark::State& state) {
    copyPlain(files().work);
    AudioEncodeFile::convertAudioWithPath(files().work, kKey, 2);
    for (auto _ : state)
        if (AudioEncodeFile::audioConvertorWithPath(files().work, files().out, kKey, 2) != 0) state.SkipWithError("decipher");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_ContainerToMemory(benchmark::State& state) {
    copyPlain(files().work);
    AudioEncodeFile::convertAudioWithPath(files().work, kKey, 2);
    for (auto _ : state) {
        int error = 0;
        auto data = AudioEncodeFile::audioConvertorWithPath(files().work, kKey, 2, &error);
        if (!data) state.SkipWithError("decipher");
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlainCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlainReadToMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerInPlace)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerToMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
