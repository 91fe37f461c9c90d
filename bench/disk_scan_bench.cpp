// The media size scan of the disk scan screen over a photo library of 10,000 assets in 20 groups:
// the proportion bar's measurement (the enumeration with its interim passes every hundred assets
// of a group and the final pass that writes the media size file), and the home panel's scan, each
// beside a bare enumeration that only sums the sizes. Compare MediaSizeScan and HomePanelScan with
// BareEnumeration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Device/AssetsLibrary.h"
#include "DeviceCare/DiskScan.h"
#include "DeviceCare/SpaceProportionView.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "bench/TempFolder.h"

namespace {

constexpr int kGroups = 20, kAssetsPerGroup = 500;

// One sandbox for the run: the library's index and files written directly (adding 10,000 assets
// one by one would rewrite the index each time), every asset a few kilobytes.
struct Library {
    Library() {
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Sandbox::setRoot(bench::temporaryFolder());
        const std::string folder = dev::AssetsLibrary::folderPath();
        fnd::FileManager::createDirectory(folder, true);
        fnd::Array assets, groups;
        std::uint64_t id = 1;
        for (int g = 0; g < kGroups; ++g) {
            fnd::Array members;
            for (int i = 0; i < kAssetsPerGroup; ++i, ++id) {
                std::ofstream(folder + "/" + std::to_string(id)) << std::string(1024 + (id * 37) % 3072, 'x');
                assets.push_back(fnd::Value(fnd::Dictionary{{"id", fnd::Value(id)}, {"kind", "photo"}, {"ext", "JPG"}, {"title", "p"}}));
                members.push_back(fnd::Value(id));
            }
            groups.push_back(fnd::Value(fnd::Dictionary{{"id", fnd::Value(100000 + g)},
                                                        {"name", g == 0 ? std::string("Saved Photos") : "Album " + std::to_string(g)},
                                                        {"type", g == 0 ? "saved" : "album"},
                                                        {"assets", fnd::Value(std::move(members))}}));
        }
        fnd::Dictionary index{{"nextId", fnd::Value(200000)}, {"assets", fnd::Value(std::move(assets))}, {"groups", fnd::Value(std::move(groups))}};
        if (!fnd::plist::writeXmlFile(folder + "/Library.plist", fnd::Value(std::move(index)))) std::abort();
    }
    ~Library() { fnd::FileManager::removeItem(fnd::Sandbox::root()); }
};

Library& library() {
    static Library l;
    return l;
}

void BareEnumeration(benchmark::State& state) {
    library();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        dev::AssetsLibrary lib;
        lib.enumerateGroupsWithTypes(
            dev::AssetsGroupAll,
            [&](std::shared_ptr<dev::AssetsGroup> group) {
                if (!group) return;
                for (const auto& asset : group->assets()) sum += asset->defaultRepresentation().size();
            },
            nullptr);
        fnd::RunLoop::main().runUntilIdle();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kAssetsPerGroup);
}
BENCHMARK(BareEnumeration)->Unit(benchmark::kMillisecond);

void MediaSizeScan(benchmark::State& state) {
    library();
    auto bar = std::make_shared<SpaceProportionView>(ui::Rect(0, 0, 320, 80));
    for (auto _ : state) {
        bar->startGettingDataFromPhotoAlbum();
        fnd::RunLoop::main().runUntilIdle();
    }
    if (bar->interimPassCount() != int(state.iterations()) * kGroups * (kAssetsPerGroup / 100) || !DiskScan::finalSizes())
        state.SkipWithError("the passes or the file are not as expected");
    state.SetItemsProcessed(state.iterations() * kGroups * kAssetsPerGroup);
}
BENCHMARK(MediaSizeScan)->Unit(benchmark::kMillisecond);

void HomePanelScan(benchmark::State& state) {
    library();
    for (auto _ : state) {
        std::make_shared<DiskScan>()->scan();
        fnd::RunLoop::main().runUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kAssetsPerGroup);
}
BENCHMARK(HomePanelScan)->Unit(benchmark::kMillisecond);

}  // namespace
