// The history screen's batch deletion against the store's own removal of the same rows: 5,000 of
// 10,000 history records, every other one, side by side. Each record is its own committed
// deletion, so on a disk the syncs dominate both; the stores live in memory (/dev/shm when there
// is one) so that the figures compare the work each side adds.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CIHistoryViewController.h"
#include "Foundation/Format.h"
#include "Foundation/Sandbox.h"
#include "UI/Screen.h"

namespace {

constexpr int kRecords = 10000;

// A fresh store holding 10,000 history records of the three kinds.
CIDataManager& freshHistory() {
    static bool once = [] {
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        ui::Screen::mainScreen().configure({320, 480}, 1);
        return true;
    }();
    (void)once;
    // The last store's folder goes when the program ends.
    static struct Root {
        std::string path;
        ~Root() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } current;
    std::string& root = current.path;
    const std::string previous = root;
    std::string tmpl = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/halvern-bench-XXXXXX";
    root = mkdtemp(tmpl.data()) ? tmpl : fnd::Sandbox::makeTemporaryRoot("halvern-bench");
    fnd::Sandbox::setRoot(root);
    if (!previous.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(previous, ec);
    }
    auto& store = CIDataManager::shareCallIntercepterData();
    const char* kinds[] = {kCIInterceptBlackList, kCIInterceptStranger, kCIInterceptContact};
    std::vector<fnd::Dictionary> rows;
    rows.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        rows.push_back({{"PhoneNumber", fnd::Value("139" + std::to_string(10000000 + i))},
                        {"InterceptDate", fnd::Value(fnd::format("2013-%02d-%02d %02d:%02d:%02d",
                                                                 {1 + i / 2000 % 12, 1 + i / 60 % 28, i / 3600 % 24, i / 60 % 60, i % 60}))},
                        {"InterceptType", fnd::Value(kinds[i % 3])},
                        {"HasRead", fnd::Value("YES")}});
    store.insertTable("CIHistoryList", rows);
    store.initList();
    return store;
}

std::vector<CIRow> everyOtherRecord(CIDataManager& store) {
    std::vector<CIRow> picked;
    const CIList& history = *store.list(kCIListTypeHistory);
    for (std::size_t i = 0; i < history.size(); i += 2) picked.push_back(history[i]);
    return picked;
}

// The batch job as the screen runs it: the store deletions on the job's thread (here the
// caller's), then the screen's arrays on the main thread.
void BM_HistoryBatchDeletion(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto& store = freshHistory();
        auto screen = std::make_shared<CIHistoryViewController>();
        screen->view();
        screen->_updateTableView();
        const std::vector<CIRow> picked = everyOtherRecord(store);
        std::atomic<bool> stop{false};
        state.ResumeTiming();
        auto deleted = CIHistoryViewController::removeHistoryListWithArray(store, picked, stop);
        screen->dropRecords(deleted);
        state.PauseTiming();
        if (store.timesOfCIAllHistoryList() != kRecords / 2 || screen->records().size() != std::size_t(kRecords / 2))
            state.SkipWithError("the batch did not delete every other record");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryBatchDeletion)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreRemoveContactWithArray(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto& store = freshHistory();
        std::vector<fnd::Dictionary> picked;
        for (const auto& row : everyOtherRecord(store)) picked.push_back(*row);
        state.ResumeTiming();
        store.removeContactWithArray(picked, kCIListTypeHistory);
        state.PauseTiming();
        if (store.timesOfCIAllHistoryList() != kRecords / 2) state.SkipWithError("the store did not delete every other record");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreRemoveContactWithArray)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
