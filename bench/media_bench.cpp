// The vault's media imports and grids beside the plain work under them: a 100 MB library video
// copied through the chooser's 1 MiB buffer and stored (enciphered in place, made durable) against
// a plain 1 MiB-buffer copy of the same file, left in the page cache or made durable too, and 200
// grid thumbnails deciphered and decoded against decoding the same JPEGs unenciphered. Compare
// each Vault* figure with the Plain* ones below it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Device/AssetsLibrary.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "ZadiviDav/Controllers/MediaChooseViewController.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

constexpr std::uint64_t kVideoBytes = std::uint64_t(100) << 20;
constexpr int kThumbnails = 200;
constexpr const char* kKey = "k3Y\x01\x7f" "abc";

SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "media_bench: %s failed\n", what);
        std::abort();
    }
}

fnd::Data thumbnailJpeg(int seed) {
    ui::ImageContext ctx(ui::Size{150, 150}, true, 1);
    for (int band = 0; band < 10; ++band) {
        ctx.painter().setFillColor(ui::Color((seed * 37 + band * 23) % 255 / 255.0, band / 10.0, (seed % 7) / 7.0));
        ctx.painter().fillRect(ui::Rect(0, band * 15, 150, 15));
    }
    return ctx.takeImage()->jpegData(0.7);
}

// One sandbox for the run: an open vault with a video folder, a 100 MB movie in the photo
// library, and 200 stored pictures with their plain thumbnails kept beside them.
struct Sandbox {
    std::string root;
    std::shared_ptr<dev::Asset> video;
    std::int64_t folder = 0;
    std::vector<std::string> pictureNames;
    std::vector<fnd::Data> plainThumbnails;

    Sandbox() {
        root = fnd::Sandbox::makeTemporaryRoot("halvern-bench");
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Sandbox::setRoot(root);
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(1) << 40); });
        vault().setDefaultAudioName(std::string(kKey));
        check(vault().createDirectory("Videos", SafeBoxFileType::kVideo) == 0, "making the video folder");
        folder = vault().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, true)->front()->valueForKey("dirId").asInt();

        // A real movie followed by a free box up to 100 MB: a video as far as the library goes.
        fnd::Data movie = *fnd::FileManager::readFile(std::string(HALVERN_SOURCE_DIR) + "/tests/fixtures/media/clip-2s.mp4");
        const std::uint32_t pad = std::uint32_t(kVideoBytes - movie.size());
        for (int i = 3; i >= 0; --i) movie.push_back(std::uint8_t(pad >> (8 * i)));
        for (char c : std::string("free")) movie.push_back(std::uint8_t(c));
        movie.resize(kVideoBytes, 0x5A);
        const std::string file = fnd::path::join(fnd::Sandbox::tmp(), "big.mp4");
        check(fnd::FileManager::writeFile(file, movie), "writing the movie");
        check(dev::AssetsLibrary::addToAlbum("Movies", {file}), "adding the movie");
        dev::AssetsLibrary().enumerateGroupsWithTypes(
            dev::AssetsGroupAlbum, [this](std::shared_ptr<dev::AssetsGroup> g) { if (g) video = g->assets().front(); }, nullptr);
        fnd::RunLoop::main().runUntilIdle();
        check(video && video->type() == dev::AssetType::Video, "finding the movie");

        const fnd::Data picture = thumbnailJpeg(1000);
        for (int i = 0; i < kThumbnails; ++i) {
            plainThumbnails.push_back(thumbnailJpeg(i));
            check(vault().addPicWithData(picture, plainThumbnails.back(), 0, 2) == 0, "storing a picture");
            pictureNames.push_back(*vault().getLastestPicNameWithDirId(0));
        }
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Sandbox& sandbox() {
    static Sandbox s;
    return s;
}

bool copyFromRepresentation(const dev::AssetRepresentation& rep, const std::string& path) {
    return MediaChooseViewController::copyInChunks(
        [&rep](std::uint8_t* buffer, std::uint64_t offset, std::size_t length, bool* failed) {
            dev::AssetsError error;
            const std::size_t n = rep.getBytes(buffer, offset, length, &error);
            *failed = error.code != 0;
            return n;
        },
        rep.size(), path, nullptr);
}

// The chooser's work for one video: the chunked copy into the video folder, then the store
// enciphers it in place and records it.
void VaultVideoImport100MB(benchmark::State& state) {
    Sandbox& s = sandbox();
    const fnd::Data thumb = thumbnailJpeg(7);
    for (auto _ : state) {
        const std::string path = fnd::path::join(videoFolderPath(), SafeBoxDataProvider::getUniqueFileName() + ".mp4");
        check(copyFromRepresentation(s.video->defaultRepresentation(), path), "copying the movie");
        check(vault().addVideoWithFilePath(path, thumb, s.folder, 2, s.video->duration(), std::nullopt) == 0, "storing the movie");
        state.PauseTiming();
        const auto stored = vault().getAllVideosWithDirId(s.folder, true).value_or(SafeBoxDataProvider::Objects{});
        for (const auto& v : stored) vault().removeVideo(v);
        std::filesystem::remove_all(videoFolderPath());
        std::filesystem::remove_all(videoThumbFolderPath());
        fnd::FileManager::createDirectory(videoFolderPath());
        fnd::FileManager::createDirectory(videoThumbFolderPath());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kVideoBytes));
}
BENCHMARK(VaultVideoImport100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes through the same buffer size, with nothing else; and the same made durable, as
// the store makes its enciphered file before recording it.
void plainCopy(benchmark::State& state, bool durable) {
    Sandbox& s = sandbox();
    const std::string from = fnd::path::join(dev::AssetsLibrary::folderPath(), std::to_string(s.video->identifier()));
    const std::string to = fnd::path::join(fnd::Sandbox::tmp(), "plain-copy");
    std::vector<std::uint8_t> buffer(MediaChooseViewController::kCopyChunk);
    for (auto _ : state) {
        auto in = fnd::FileHandle::open(from, fnd::FileHandle::Mode::Read);
        auto out = fnd::FileHandle::open(to, fnd::FileHandle::Mode::Write, true);
        check(in && out, "opening the plain copy");
        for (;;) {
            const auto n = in->read(buffer.data(), buffer.size());
            check(n.has_value(), "reading");
            if (!n || *n == 0) break;
            check(out->write(buffer.data(), *n), "writing");
        }
        if (durable) check(out->sync(), "syncing");
        out->close();
        state.PauseTiming();
        std::filesystem::remove(to);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kVideoBytes));
}
void PlainCopy100MB(benchmark::State& state) { plainCopy(state, false); }
void PlainDurableCopy100MB(benchmark::State& state) { plainCopy(state, true); }
BENCHMARK(PlainCopy100MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainDurableCopy100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the grid's loader does for 200 thumbnails: read, decipher and decode each.
void VaultGridThumbnails200(benchmark::State& state) {
    Sandbox& s = sandbox();
    for (auto _ : state)
        for (const auto& name : s.pictureNames) benchmark::DoNotOptimize(imageWithName(name, kKey, 2, nullptr));
}
BENCHMARK(VaultGridThumbnails200)->Unit(benchmark::kMillisecond);

// The same JPEGs decoded as they are.
void PlainJpegDecode200(benchmark::State& state) {
    Sandbox& s = sandbox();
    for (auto _ : state)
        for (const auto& jpeg : s.plainThumbnails) benchmark::DoNotOptimize(ui::Image::imageWithData(jpeg));
}
BENCHMARK(PlainJpegDecode200)->Unit(benchmark::kMillisecond);

}  // namespace
