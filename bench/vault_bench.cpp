// The vault container format on a 100 MB video: enciphering in place, deciphering to a file and
// into memory, against a plain copy of the same file and against a copy made durable (as `cp`
// then `sync`): the round trip syncs the file twice. The 100 MB file is made before any timing.
//
// The login after the store was set aside, taking back 1,000 and 10,000 pictures whose files are
// whole: its wall time against its CPU time, and against the same records written straight into
// the store in one save (the counters "wall/cpu" and "x raw" give both ratios of one run); and the
// login's check of the same vault once every picture is recorded.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"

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

// ---- Pictures taken back ----

SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

// A vault of `count` pictures (a small JPEG in its three files each) whose store knows none of them.
struct PictureVault {
    std::string root;
    int count = 0;
    explicit PictureVault(int n) : count(n) {
        root = fnd::Sandbox::makeTemporaryRoot("halvern-bench");
        fnd::Sandbox::setRoot(root);
        vault();  // makes the folders and the store
        ui::ImageContext ctx(ui::Size{64, 48}, true, 1);
        ctx.painter().setFillColor(ui::Color(0.2, 0.5, 0.8));
        ctx.painter().fillRect(ui::Rect(0, 0, 64, 48));
        const fnd::Data file = makeHeadFile(ctx.takeImage()->jpegData(0.7), kKey);
        // Written without syncing each: what is timed is the login, not this.
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "P%06d", i);
            for (const std::string& folder : {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath()}) {
                std::ofstream out(fnd::path::join(folder, name), std::ios::binary);
                out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
            }
        }
        ::sync();
    }
    ~PictureVault() {
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("halvern-bench-idle"));
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The store set aside as the damaged-store alert's OK does, the copy it keeps removed.
    bool setStoreAside() {
        if (vault().resetAllData() != 0) return false;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(coreDataFolderPath(), ec))
            if (entry.path().filename().string().rfind("SafeBox1.sqlite", 0) == 0) std::filesystem::remove(entry.path(), ec);
        vault().setDefaultAudioName(std::string(kKey));
        return true;
    }
};

double processSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wallSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_TakeBackPictures(benchmark::State& state) {
    PictureVault pictures(int(state.range(0)));
    double takeBack = 0, cpu = 0, raw = 0;
    for (auto _ : state) {
        if (!pictures.setStoreAside()) state.SkipWithError("set aside");
        double wall0 = wallSeconds(), cpu0 = processSeconds();
        vault().reconcileFilesWithRecords();
        const double wall = wallSeconds() - wall0;
        takeBack += wall;
        cpu += processSeconds() - cpu0;
        state.SetIterationTime(wall);
        if (vault().getTotalPics() != std::uint32_t(pictures.count)) state.SkipWithError("not every picture was taken back");

        // The same records written straight into a new store, in one save.
        if (!pictures.setStoreAside()) state.SkipWithError("set aside");
        wall0 = wallSeconds();
        auto context = vault().managedObjectContext();
        for (int i = 0; i < pictures.count; ++i) {
            auto row = context->insertNewObject("PicInfos");
            char name[16];
            std::snprintf(name, sizeof name, "P%06d", i);
            row->setValue(i + 1, "fid");
            row->setValue(0, "dirId");
            row->setValue(2, "uid");
            row->setValue(std::string(name), "fileName");
            row->setValue(3000, "filesize");
            row->setValue(fnd::Date{}, "createTime");
            row->setValue(fnd::Date{}, "modifiedTime");
        }
        if (!vault().saveChanges()) state.SkipWithError("raw save");
        raw += wallSeconds() - wall0;
        if (vault().getTotalPics() != std::uint32_t(pictures.count)) state.SkipWithError("raw records missing");
    }
    const double n = double(state.iterations());
    state.counters["wall/cpu"] = takeBack / cpu;
    state.counters["cpu_s"] = cpu / n;
    state.counters["raw_s"] = raw / n;
    state.counters["x raw"] = takeBack / raw;
}

// The login's check of a vault whose every picture is recorded: nothing to take back.
void BM_IntactLoginCheck(benchmark::State& state) {
    PictureVault pictures(int(state.range(0)));
    if (!pictures.setStoreAside()) state.SkipWithError("set aside");
    vault().reconcileFilesWithRecords();
    if (vault().getTotalPics() != std::uint32_t(pictures.count)) state.SkipWithError("not every picture was taken back");
    for (auto _ : state) {
        if (!vault().reconcileFilesWithRecords()) state.SkipWithError("check");
    }
    if (vault().getTotalPics() != std::uint32_t(pictures.count)) state.SkipWithError("the check changed the records");
}

BENCHMARK(BM_TakeBackPictures)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_IntactLoginCheck)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlainCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlainReadToMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerInPlace)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ContainerToMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
