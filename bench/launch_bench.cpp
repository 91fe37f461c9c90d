// What every launch pays before the app starts: acting on the vault's intent records and sweeping
// stale temporary files, over sandboxes of growing size (files spread over 100 folders).
#include <benchmark/benchmark.h>

#include <string>

#include "App/main.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

namespace {

void BM_LaunchRecoveryWalk(benchmark::State& state) {
    const int files = int(state.range(0));
    fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("halvern-bench"));
    for (int i = 0; i < files; ++i) {
        const std::string folder = fnd::Sandbox::library() + "/media/" + std::to_string(i % 100);
        if (i < 100) fnd::FileManager::createDirectory(folder);
        fnd::FileManager::writeFile(folder + "/item" + std::to_string(i) + ".jpg", std::string_view("x"), false);
    }
    for (auto _ : state) recoverInterruptedWrites();
    state.SetItemsProcessed(state.iterations() * files);
    fnd::FileManager::removeItem(fnd::Sandbox::root());
}

}  // namespace

BENCHMARK(BM_LaunchRecoveryWalk)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
