// The photo library at 30,000 and 100,000 assets (every asset in the saved photos and in one of ten
// albums, as a phone's albums refer to its saved photos; each file a few hundred bytes): the group
// lists alone (every group's assets), the home panel's media size scan whole (until its final
// write), the part of that scan that runs on the main run loop, and, as a peer, a plain stat() of
// every asset's file. Compare each at 100,000 with itself at 30,000, and the scan with the stats.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "Device/AssetsLibrary.h"
#include "DeviceCare/DiskScan.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "bench/TempFolder.h"

namespace {

constexpr int kAlbums = 10;

// One sandbox a size, its index and files written directly (adding them one by one would rewrite
// the index each time); made once, then made the current sandbox and its library read untimed.
void useLibrary(int assets) {
    static std::map<int, std::string> roots;
    auto it = roots.find(assets);
    if (it == roots.end()) {
        const std::string root = bench::freshFolder();
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Sandbox::setRoot(root);
        const std::string folder = dev::AssetsLibrary::folderPath();
        fnd::FileManager::createDirectory(folder, true);
        fnd::Array list, saved;
        std::vector<fnd::Array> albums(kAlbums);
        for (std::uint64_t id = 1; id <= std::uint64_t(assets); ++id) {
            std::ofstream(folder + "/" + std::to_string(id)) << std::string(200 + (id * 37) % 600, 'x');
            list.push_back(fnd::Value(fnd::Dictionary{{"id", fnd::Value(id)}, {"kind", "photo"}, {"ext", "JPG"}, {"title", "IMG.JPG"}}));
            saved.push_back(fnd::Value(id));
            albums[id % kAlbums].push_back(fnd::Value(id));
        }
        fnd::Array groups{fnd::Value(fnd::Dictionary{{"id", fnd::Value(std::uint64_t(assets) + 1)}, {"name", "Saved Photos"}, {"type", "saved"},
                                                     {"assets", fnd::Value(std::move(saved))}})};
        for (int a = 0; a < kAlbums; ++a)
            groups.push_back(fnd::Value(fnd::Dictionary{{"id", fnd::Value(std::uint64_t(assets) + 2 + a)},
                                                        {"name", "Album " + std::to_string(a)},
                                                        {"type", "album"},
                                                        {"assets", fnd::Value(std::move(albums[a]))}}));
        fnd::Dictionary index{{"nextId", fnd::Value(std::uint64_t(assets) + 100)}, {"assets", fnd::Value(std::move(list))},
                              {"groups", fnd::Value(std::move(groups))}};
        if (!fnd::plist::writeXmlFile(folder + "/Library.plist", fnd::Value(std::move(index)))) std::abort();
        it = roots.emplace(assets, root).first;
    }
    if (fnd::Sandbox::root() != it->second) fnd::Sandbox::setRoot(it->second);
    if (dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos") != assets) std::abort();  // read untimed
}

std::vector<std::shared_ptr<dev::AssetsGroup>> groups() {
    std::vector<std::shared_ptr<dev::AssetsGroup>> out;
    dev::AssetsLibrary().enumerateGroupsWithTypes(
        dev::AssetsGroupAll, [&](std::shared_ptr<dev::AssetsGroup> g) { if (g) out.push_back(g); }, nullptr);
    fnd::RunLoop::main().runUntilIdle();
    return out;
}

void GroupLists(benchmark::State& state) {
    useLibrary(int(state.range(0)));
    const auto all = groups();
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& g : all) n += g->assets().size();
        if (n != std::size_t(2 * state.range(0))) state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(GroupLists)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The scan until its final write, wherever its parts run.
void HomePanelScan(benchmark::State& state) {
    useLibrary(int(state.range(0)));
    for (auto _ : state) {
        std::make_shared<DiskScan>()->scan();
        fnd::RunLoop::main().runUntilIdle();
        if (!fnd::DispatchQueue::drain(60)) state.SkipWithError("the scan did not end");
    }
    if (!DiskScan::finalSizes()) state.SkipWithError("no final sums");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HomePanelScan)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What of the scan the main run loop runs (its screens wait meanwhile).
void HomePanelScanOnMainRunLoop(benchmark::State& state) {
    useLibrary(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::make_shared<DiskScan>()->scan();
        state.ResumeTiming();
        fnd::RunLoop::main().runUntilIdle();
        state.PauseTiming();
        if (!fnd::DispatchQueue::drain(60)) state.SkipWithError("the scan did not end");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HomePanelScanOnMainRunLoop)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the size of every asset's file by stat(), nothing else.
void StatEveryAsset(benchmark::State& state) {
    useLibrary(int(state.range(0)));
    const std::string folder = dev::AssetsLibrary::folderPath() + "/";
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int id = 1; id <= state.range(0); ++id) {
            struct stat st {};
            if (::stat((folder + std::to_string(id)).c_str(), &st) == 0) sum += std::uint64_t(st.st_size);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StatEveryAsset)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
