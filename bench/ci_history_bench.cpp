// The history screen's batch deletion. On disk: "select all" and delete of 100, 300 and 1,000
// records, beside the sqlite3 command-line tool deleting the same rows in one transaction (its
// start included). In memory (/dev/shm when there is one), where the syncs cost nothing: every
// other record of 10,000, beside the store's own removal of the same rows, so that the figures
// show the work each record adds. Each store is made before the timed part.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "CallIntercepter/CIHistoryViewController.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "Foundation/Format.h"
#include "Foundation/Sandbox.h"
#include "UI/Screen.h"

namespace {

enum class Medium { Disk, Memory };

// A fresh sandbox on the medium whose store holds that many history records of the three kinds.
CIDataManager& freshHistory(int records, Medium medium) {
    static bool once = [] {
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        ui::Screen::mainScreen().configure({320, 480}, 1);
        return true;
    }();
    (void)once;
    // The last sandbox goes when the next is made, and when the program ends.
    static struct Root {
        std::string path;
        ~Root() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } current;
    const std::string previous = current.path;
    const bool shm = medium == Medium::Memory && std::filesystem::is_directory("/dev/shm");
    std::string tmpl = std::string(shm ? "/dev/shm" : "/tmp") + "/halvern-bench-XXXXXX";
    current.path = mkdtemp(tmpl.data()) ? tmpl : fnd::Sandbox::makeTemporaryRoot("halvern-bench");
    fnd::Sandbox::setRoot(current.path);
    if (!previous.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(previous, ec);
    }
    auto& store = CIDataManager::shareCallIntercepterData();
    const char* kinds[] = {kCIInterceptBlackList, kCIInterceptStranger, kCIInterceptContact};
    std::vector<fnd::Dictionary> rows;
    rows.reserve(std::size_t(records));
    for (int i = 0; i < records; ++i)
        rows.push_back({{"PhoneNumber", fnd::Value("139" + std::to_string(10000000 + i))},
                        {"InterceptDate", fnd::Value(fnd::format("2013-%02d-%02d %02d:%02d:%02d",
                                                                 {1 + i / 2000 % 12, 1 + i / 60 % 28, i / 3600 % 24, i / 60 % 60, i % 60}))},
                        {"InterceptType", fnd::Value(kinds[i % 3])},
                        {"HasRead", fnd::Value("YES")}});
    store.insertTable("CIHistoryList", rows);
    store.initList();
    return store;
}

std::vector<CIRow> recordsEvery(CIDataManager& store, std::size_t step) {
    std::vector<CIRow> picked;
    const CIList& history = *store.list(kCIListTypeHistory);
    for (std::size_t i = 0; i < history.size(); i += step) picked.push_back(history[i]);
    return picked;
}

// The batch job as the screen runs it: the store deletions on the job's thread (here the
// caller's), then the screen's arrays on the main thread.
void batchDeletion(benchmark::State& state, int records, std::size_t step, Medium medium) {
    const int left = records - int((std::size_t(records) + step - 1) / step);
    for (auto _ : state) {
        state.PauseTiming();
        auto& store = freshHistory(records, medium);
        auto screen = std::make_shared<CIHistoryViewController>();
        screen->view();
        screen->_updateTableView();
        const std::vector<CIRow> picked = recordsEvery(store, step);
        std::atomic<bool> stop{false};
        state.ResumeTiming();
        auto deleted = CIHistoryViewController::removeHistoryListWithArray(store, picked, stop);
        screen->dropRecords(deleted);
        state.PauseTiming();
        store.initList();
        if (store.timesOfCIAllHistoryList() != left || screen->records().size() != std::size_t(left))
            state.SkipWithError("the batch did not delete the records picked");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (records - left));
}

void BM_HistoryDeleteAllOnDisk(benchmark::State& state) { batchDeletion(state, int(state.range(0)), 1, Medium::Disk); }
BENCHMARK(BM_HistoryDeleteAllOnDisk)->Arg(100)->Arg(300)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows deleted by the sqlite3 tool from a script: one transaction, one statement each.
void BM_SqliteCliDeleteAllOnDisk(benchmark::State& state) {
    const int records = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto& store = freshHistory(records, Medium::Disk);
        const std::string script = fnd::Sandbox::tmp() + "/delete.sql";
        {
            std::ofstream out(script);
            out << "BEGIN;\n";
            for (const auto& row : *store.list(kCIListTypeHistory))
                out << "DELETE FROM CIHistoryList WHERE PhoneNumber = '" << row->at("PhoneNumber").asString()
                    << "' AND InterceptDate = '" << row->at("InterceptDate").asString() << "';\n";
            out << "COMMIT;\n";
        }
        const std::string path = store.getDataBaseFilePath();
        store.close();
        const std::string command = "sqlite3 '" + path + "' < '" + script + "'";
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
        state.PauseTiming();
        fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the store opens the file again
        if (CIDataManager::shareCallIntercepterData().timesOfCIAllHistoryList() != 0) state.SkipWithError("rows left");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_SqliteCliDeleteAllOnDisk)->Arg(100)->Arg(300)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryDeleteEveryOtherOf10000InMemory(benchmark::State& state) { batchDeletion(state, 10000, 2, Medium::Memory); }
BENCHMARK(BM_HistoryDeleteEveryOtherOf10000InMemory)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreRemoveContactWithArrayEveryOtherOf10000InMemory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto& store = freshHistory(10000, Medium::Memory);
        std::vector<fnd::Dictionary> picked;
        for (const auto& row : recordsEvery(store, 2)) picked.push_back(*row);
        state.ResumeTiming();
        store.removeContactWithArray(picked, kCIListTypeHistory);
        state.PauseTiming();
        if (store.timesOfCIAllHistoryList() != 5000) state.SkipWithError("the store did not delete every other record");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreRemoveContactWithArrayEveryOtherOf10000InMemory)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
