// The keeper's re-encryption pass over 1,000 accounts (a save per account, with its position)
// beside 1,000 one-row updates in raw SQLite, a transaction each, both on a copy of the same
// store file. Compare the two times; the pass also deciphers and enciphers three fields each.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/DispatchQueue.h"
#include "Foundation/Sandbox.h"
#include "PasswordKeeper/DataManager.h"
#include "bench/TempFolder.h"
#include "tools/keeper/KeeperStoreGen.h"

namespace {
constexpr int kAccounts = 1000;

const std::string& root() { return bench::temporaryFolder(); }

// A current store of 1,000 accounts under "master1".
const std::string& templateStore() {
    // The static initialiser builds the store on the first call; later calls only return its path.
    static const std::string path = [] {
        std::vector<keepergen::Account> accounts;
        for (int i = 0; i < kAccounts; ++i)
            accounts.push_back({"account " + std::to_string(i), "user" + std::to_string(i) + "@example.org",
                                "password-" + std::to_string(i), "notes of account " + std::to_string(i), "ico_web.png",
                                i % 6, double(i)});
        std::string p = root() + "/template.sqlite";
        fnd::Sandbox::setRoot(root());
        if (!keepergen::writeStore(p, 112, "master1", accounts)) std::abort();
        return p;
    }();
    return path;
}

void copyTemplateTo(const std::string& path) {
    // The copy below throws if its target exists, and a write-ahead log left from the last round
    // would not belong to the new file.
    for (const char* s : {"", "-wal", "-shm"}) std::remove((path + s).c_str());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(templateStore(), path);
}

void BM_KeeperPassOver1000Accounts(benchmark::State& state) {
    const std::string& tpl = templateStore();
    (void)tpl;
    for (auto _ : state) {
        state.PauseTiming();
        // The order matters: the root decides where the library folder lies, and the fresh copy
        // must be there before the manager opens it.
        fnd::Sandbox::setRoot(root());  // closes the store of the last round
        copyTemplateTo(fnd::Sandbox::library() + "/.PrivateDoucment/Vovaro.sqlite");
        DataManager& keeper = DataManager::sharedDataManager();
        // Each round starts at "master1" again, since the copy replaces the store that the last
        // round moved to "master2".
        if (!keeper.isRightInputPassword("master1")) state.SkipWithError("the template does not open");
        state.ResumeTiming();
        keeper.updateAppPassword("master2");
        // Draining is timed, so work left on the dispatch queues counts towards the pass.
        fnd::DispatchQueue::drain();
        state.PauseTiming();
        if (DataManager::getAppPasswordUpdateStatus() != 2) state.SkipWithError("the pass did not finish");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAccounts);
}
// Wall time is reported, which includes waiting for the disk and for other threads.
BENCHMARK(BM_KeeperPassOver1000Accounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Raw1000OneRowUpdates(benchmark::State& state) {
    const std::string path = root() + "/raw.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        copyTemplateTo(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // The rows are read before timing starts, which leaves only the updates in the measured
        // part.
        std::vector<std::pair<std::int64_t, std::vector<unsigned char>>> rows;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT Z_PK, ZPASSWORD FROM ZUSERINFO", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(s, 1));
            // The blob is copied because SQLite's pointer is valid only until the next step or
            // finalize.
            rows.emplace_back(sqlite3_column_int64(s, 0), std::vector<unsigned char>(b, b + sqlite3_column_bytes(s, 1)));
            rows.back().second[0] ^= 0x5A;  // other bytes: SQLite skips writing a value that did not change
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "UPDATE ZUSERINFO SET ZPASSWORD = ? WHERE Z_PK = ?", -1, &s, nullptr);
        state.ResumeTiming();
        for (auto& [key, blob] : rows) {
            // An explicit transaction around each row gives 1,000 commits, one per account;
            // IMMEDIATE takes the write lock at the start.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // SQLITE_STATIC makes SQLite keep the pointer without copying, so rows must stay
            // unchanged until the statement has run.
            sqlite3_bind_blob(s, 1, blob.data(), int(blob.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, key);
            sqlite3_step(s);
            // Without the reset, binding the next row's values to the stepped statement would be
            // refused.
            sqlite3_reset(s);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        // Finalizing comes first, as sqlite3_close refuses to close a connection that still has
        // prepared statements.
        sqlite3_finalize(s);
        sqlite3_close(db);
        if (rows.size() != std::size_t(kAccounts)) state.SkipWithError("the copy lost rows");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAccounts);
}
BENCHMARK(BM_Raw1000OneRowUpdates)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
