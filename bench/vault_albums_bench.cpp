// The full-screen viewer over a 500-photo album: swiping through every page (the page views the
// viewer keeps, counted while it goes), and one page deciphered and decoded from the vault's
// full-screen copy beside the same JPEG decoded as it is. Compare VaultViewerPage with
// PlainFullScreenDecode.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "UI/Image.h"
#include "UI/NavigationController.h"
#include "UI/Painter.h"
#include "UI/Screen.h"
#include "UI/ScrollView.h"
#include "UI/Window.h"
#include "ZadiviDav/Controllers/PictureFullscreenViewController.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace {

constexpr int kPhotos = 500;
constexpr const char* kKey = "k3Y\x01\x7f" "abc";

SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "vault_albums_bench: %s failed\n", what);
        std::abort();
    }
}

// A camera-sized photo: bands of colour, 960 x 640 pixels.
fnd::Data photoJpeg() {
    ui::ImageContext ctx(ui::Size{960, 640}, true, 1);
    for (int band = 0; band < 16; ++band) {
        ctx.painter().setFillColor(ui::Color(band / 16.0, (band * 7 % 16) / 16.0, 0.5));
        ctx.painter().fillRect(ui::Rect(band * 60, 0, 60, 640));
    }
    return ctx.takeImage()->jpegData(0.8);
}

// An open vault whose default album holds 500 photos, the plain full-screen JPEG that each of
// them keeps enciphered, and a window to show the viewer in.
struct Album {
    std::string root;
    std::vector<std::string> names;
    fnd::Data plainFullScreen;
    std::shared_ptr<ui::Window> window;

    Album() {
        root = fnd::Sandbox::makeTemporaryRoot("halvern-bench");
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Sandbox::setRoot(root);
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        ui::Screen::mainScreen().configure({320, 480}, 2);
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(1) << 40); });
        vault().setDefaultAudioName(std::string(kKey));
        check(vault().createDefaultDirectory("我的相册", SafeBoxFileType::kPicture) == 0, "making the default album");
        const fnd::Data photo = photoJpeg();
        const fnd::Data thumb = ui::Image::imageWithData(photo)->jpegData(0.2);
        for (int i = 0; i < kPhotos; ++i) {
            check(vault().addPicWithData(photo, thumb, 0, 2) == 0, "storing a photo");
            fnd::Clock::advance(1);
        }
        const auto stored = vault().getAllPicsWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{});
        for (const auto& p : stored) names.push_back(p->valueForKey("fileName").asString(""));
        // What the store keeps as each photo's full-screen copy, before enciphering.
        plainFullScreen = fullScreenImage(ui::Image::imageWithData(photo))->jpegData(0.7);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    ~Album() {
        window.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Album& album() {
    static Album a;
    return a;
}

// Swipes page after page from the first photo to the last, without waiting for the pages'
// pictures; the page views the viewer holds at any time are counted.
void VaultViewerSwipe500(benchmark::State& state) {
    Album& a = album();
    std::size_t mostViews = 0, mostLaid = 0;
    for (auto _ : state) {
        auto viewer = std::make_shared<PictureFullscreenViewController>();
        viewer->setDirId(0);
        auto nav = std::make_shared<ui::NavigationController>(viewer);
        ui::setRootViewController(*a.window, nav);
        a.window->layoutIfNeeded();
        ui::ScrollView& pages = viewer->imageViewer().scrollView();
        // Each swipe moves the page across in four steps, as a finger does.
        for (int step = 1; step < kPhotos * 4 - 3; ++step) {
            pages.setContentOffset({step * 80.0, 0});
            fnd::RunLoop::main().runUntilIdle();
            const ImageViewer& v = viewer->imageViewer();
            mostLaid = std::max(mostLaid, v.laidPageCount());
            mostViews = std::max(mostViews, v.laidPageCount() + v.reusePageCount());
        }
        state.PauseTiming();
        fnd::DispatchQueue::drain(30);
        fnd::RunLoop::main().runUntilIdle();
        ui::setRootViewController(*a.window, nullptr);
        state.ResumeTiming();
    }
    state.counters["page_views"] = double(mostViews);
    state.counters["pages_laid"] = double(mostLaid);
}
BENCHMARK(VaultViewerSwipe500)->Unit(benchmark::kMillisecond);

// One page as the viewer's loader makes it: read, decipher and decode the full-screen copy.
void VaultViewerPage(benchmark::State& state) {
    Album& a = album();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(imageWithName(a.names[i++ % a.names.size()], kKey, 1, nullptr));
}
BENCHMARK(VaultViewerPage)->Unit(benchmark::kMicrosecond);

// The same JPEG decoded as it is.
void PlainFullScreenDecode(benchmark::State& state) {
    Album& a = album();
    for (auto _ : state) benchmark::DoNotOptimize(ui::Image::imageWithData(a.plainFullScreen));
}
BENCHMARK(PlainFullScreenDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
