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
#include "bench/TempFolder.h"

namespace {

std::shared_ptr<AppList> app(int i) {
    auto r = std::make_shared<AppList>();
    r->app_id = 1000 + i;
    r->name = "Pathlet Maps 离线地图 " + std::to_string(i);
    r->icon = "http://feed.halvern.example/art/icon/" + std::to_string(1000 + i) + ".png";
    r->release_time = "2013-05-" + std::to_string(10 + i % 20);
    r->score = i % 11;
    r->price = "CNY" + std::to_string(i % 30);
    r->cate_id = 101 + i % 6;
    r->company = "Pebble Works";
    r->feetype = i % 3;
    r->ad_image = "http://feed.halvern.example/art/banner/102.jpg";
    r->url = "itms-apps://itunes.apple.com/app/id" + std::to_string(600001000 + i);
    r->download = std::to_string(1000 + i * 37);
    r->size = std::to_string(5 + i % 40) + ".3MB";
    return r;
}

Records<AppList> apps(int n) {
    Records<AppList> out;
    for (int i = 0; i < n; ++i) out.push_back(app(i));
    return out;
}

void FavouriteAddedAndRemoved(benchmark::State& state) {
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    fnd::Sandbox::setRoot(bench::freshFolder());
    fnd::FileManager::createDirectory(FavoritesViewController::getConfigDirectory());
    if (!TBInterface::WriteDataToFile(apps(int(state.range(0))), FavoritesViewController::getAppLogFilePath(), FavoritesViewController::kKey))
        state.SkipWithError("cannot write the favourites");
    FavoritesViewController::releasInstance();
    auto favourites = FavoritesViewController::sharedController();
    const auto added = app(int(state.range(0)) + 1);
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
    const Records<AppList> list = apps(int(state.range(0)));
    const std::string path = bench::freshFolder() + "/0_new.plist";
    for (auto _ : state) {
        if (!TBInterface::WriteDataToFile(list, path, "0_new")) state.SkipWithError("cannot write");
        auto back = TBInterface::ReadListFromFile<AppList>(path, "0_new");
        if (!back || back->size() != list.size()) state.SkipWithError("read back wrong");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListCacheWrittenAndRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
