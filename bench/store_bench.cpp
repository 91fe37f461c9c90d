// The object store against raw SQLite doing the same work: 100,000 inserts in one save, and
// 1,000 lookups by an indexed attribute. Compare the matching pairs' times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"

namespace {
constexpr int kRows = 100000;
constexpr int kLookups = 1000;

std::string folder() {
    static const std::string root = fnd::Sandbox::makeTemporaryRoot("halvern-bench");
    return root;
}

void removeFiles(const std::string& path) {
    for (const char* s : {"", "-wal", "-shm"}) std::remove((path + s).c_str());
}

store::ModelPtr model() {
    static store::ModelPtr m = [] {
        store::EntityDescription e("Item");
        e.addAttribute("key", store::AttributeType::Integer64, {}, true);
        e.addAttribute("name", store::AttributeType::String);
        e.addAttribute("size", store::AttributeType::Double);
        e.addAttribute("created", store::AttributeType::Date);
        return std::make_shared<store::ManagedObjectModel>(std::vector<store::EntityDescription>{e});
    }();
    return m;
}

std::string name(int i) { return "item-" + std::to_string(i); }

void fillStore(const std::string& path) {
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model());
    coordinator->addPersistentStore(store::kSQLiteStoreType, "", path, {}, nullptr);
    store::Context context(coordinator);
    for (int i = 0; i < kRows; ++i) {
        auto o = context.insertNewObject("Item");
        o->setValue(i, "key");
        o->setValue(name(i), "name");
        o->setValue(i * 0.5, "size");
        o->setValue(fnd::Date{double(i)}, "created");
    }
    if (!context.save()) std::abort();
}

sqlite3* openRaw(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS ZITEM (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER NOT NULL, ZKEY INTEGER, ZNAME TEXT, ZSIZE REAL, ZCREATED REAL);"
                     "CREATE INDEX IF NOT EXISTS ZITEM_ZKEY_INDEX ON ZITEM (ZKEY);",
                 nullptr, nullptr, nullptr);
    return db;
}

void fillRaw(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ZITEM (Z_PK, Z_ENT, ZKEY, ZNAME, ZSIZE, ZCREATED) VALUES (?, 1, ?, ?, ?, ?)", -1, &s, nullptr);
    for (int i = 0; i < kRows; ++i) {
        std::string n = name(i);
        sqlite3_bind_int64(s, 1, i + 1);
        sqlite3_bind_int64(s, 2, i);
        sqlite3_bind_text(s, 3, n.data(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 4, i * 0.5);
        sqlite3_bind_double(s, 5, double(i));
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_StoreInsert100kOneSave(benchmark::State& state) {
    const std::string path = folder() + "/insert.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        removeFiles(path);
        state.ResumeTiming();
        fillStore(path);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StoreInsert100kOneSave)->Unit(benchmark::kMillisecond);

void BM_RawInsert100kOneTransaction(benchmark::State& state) {
    const std::string path = folder() + "/insert-raw.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        removeFiles(path);
        state.ResumeTiming();
        sqlite3* db = openRaw(path);
        fillRaw(db);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawInsert100kOneTransaction)->Unit(benchmark::kMillisecond);

void BM_StoreFetch1000ByIndexedKey(benchmark::State& state) {
    const std::string path = folder() + "/fetch.sqlite";
    removeFiles(path);
    fillStore(path);
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model());
    coordinator->addPersistentStore(store::kSQLiteStoreType, "", path, {}, nullptr);
    store::Context context(coordinator);
    std::int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            store::FetchRequest r("Item");
            r.predicate = store::Predicate::format("key == %d", {(i * 97) % kRows});
            auto rows = context.executeFetchRequest(r);
            found += rows ? std::int64_t(rows->size()) : 0;
            benchmark::DoNotOptimize(rows);
        }
    }
    if (found != std::int64_t(state.iterations()) * kLookups) state.SkipWithError("lookups missed");
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_StoreFetch1000ByIndexedKey)->Unit(benchmark::kMicrosecond);

void BM_RawFetch1000ByIndexedKey(benchmark::State& state) {
    const std::string path = folder() + "/fetch-raw.sqlite";
    removeFiles(path);
    sqlite3* db = openRaw(path);
    fillRaw(db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT Z_PK, Z_ENT, ZKEY, ZNAME, ZSIZE, ZCREATED FROM ZITEM WHERE ZKEY = ?", -1, &s, nullptr);
    std::int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            sqlite3_bind_int64(s, 1, (i * 97) % kRows);
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::string n(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), std::size_t(sqlite3_column_bytes(s, 3)));
                benchmark::DoNotOptimize(n);
                benchmark::DoNotOptimize(sqlite3_column_double(s, 4));
                ++found;
            }
            sqlite3_reset(s);
        }
    }
    if (found != std::int64_t(state.iterations()) * kLookups) state.SkipWithError("lookups missed");
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_RawFetch1000ByIndexedKey)->Unit(benchmark::kMicrosecond);
}  // namespace
