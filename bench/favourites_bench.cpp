// The advisor's files as they grow: one favourite added and removed again with 100 and with 3,000
// favourites stored (each change saved as the screen saves it), and a list cache of 1,000 and of
// 10,000 applications written and read back (the keyed archive the feed's lists are kept in).
// Compare each at its larger size with itself at the smaller.
#include <benchmark/benchmark.h>

#include <string>

#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/TBInterface.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "bench/AdvisorRecords.h"
#include "bench/TempFolder.h"

namespace {

void FavouriteAddedAndRemoved(benchmark::State& state) {
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    fnd::Sandbox::setRoot(bench::freshFolder());
    fnd::FileManager::createDirectory(FavoritesViewController::getConfigDirectory());
    if (!TBInterface::WriteDataToFile(bench::appRecords(int(state.range(0))), FavoritesViewController::getAppLogFilePath(), FavoritesViewController::kKey))
        state.SkipWithError("cannot write the favourites");
    FavoritesViewController::releasInstance();
    auto favourites = FavoritesViewController::sharedController();
    const auto added = bench::appRecord(int(state.range(0)) + 1);
    for (auto _ : state) {
        favourites->appendAppInFavoritesAndSave(added);
        favourites->removeAppidInFavoritesAndSave(added->app_id);
    }
    if (favourites->listData().size() != std::size_t(state.range(0))) state.SkipWithError("wrong count");
    FavoritesViewController::releasInstance();
    if (FavoritesViewController::loadAppLogData().value_or(Records<AppList>{}).size() != std::size_t(state.range(0)))
        state.SkipWithError("the file holds another list");
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(FavouriteAddedAndRemoved)->Arg(100)->Arg(3000)->Unit(benchmark::kMicrosecond);

void ListCacheWrittenAndRead(benchmark::State& state) {
    const Records<AppList> list = bench::appRecords(int(state.range(0)));
    const std::string path = bench::freshFolder() + "/0_new.plist";
    for (auto _ : state) {
        if (!TBInterface::WriteDataToFile(list, path, "0_new")) state.SkipWithError("cannot write");
        auto back = TBInterface::ReadListFromFile<AppList>(path, "0_new");
        if (!back || back->size() != list.size()) state.SkipWithError("read back wrong");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListCacheWrittenAndRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Its halves apart, in memory: the archive made, and the records made again from it.
void ListCacheArchived(benchmark::State& state) {
    const Records<AppList> list = bench::appRecords(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TBInterface::ArchiveList(list, "0_new"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListCacheArchived)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void ListCacheUnarchived(benchmark::State& state) {
    const fnd::Data archive = TBInterface::ArchiveList(bench::appRecords(int(state.range(0))), "0_new");
    for (auto _ : state) {
        auto back = TBInterface::ReadListFromData<AppList>(archive, "0_new");
        if (!back || back->size() != std::size_t(state.range(0))) state.SkipWithError("read back wrong");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListCacheUnarchived)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
