// The object store against plain SQL (the SQL layer alone, a thin shell over SQLite) doing the
// same work: 100,000 inserts in one save, warm (again and again in one process) and first (in a
// process executed afresh from this program, as an app's first save meets it), and 1,000 lookups by an indexed
// attribute. Compare the matching pairs' times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"
#include "Store/Sql.h"
#include "bench/FreshProcess.h"
#include "bench/TempFolder.h"

namespace {
constexpr int kRows = 100000;
constexpr int kLookups = 1000;

const std::string& folder() { return bench::temporaryFolder(); }

// The log files go with the database, so that a new store at this path starts empty. A missing
// file just makes std::remove return an error, which is of no interest here.
void removeFiles(const std::string& path) {
    for (const char* s : {"", "-wal", "-shm"}) std::remove((path + s).c_str());
}

// Built once and shared by every coordinator. The raw table in openRaw has the same four
// attributes as columns, with its index on the one that matches key.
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

// Opening the store, making the objects, saving, and tearing down the context and coordinator all
// fall inside this call, so whoever times it times them all. Returns whether the save worked.
bool fillStore(const std::string& path) {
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
    return context.save();
}

// The index is made before any row, so the inserts pay for keeping it up to date.
void openRaw(store::sql::Connection& db, const std::string& path) {
    db.open(path, store::sql::OpenMode::Create);
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("CREATE TABLE IF NOT EXISTS ZITEM (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER NOT NULL, ZKEY INTEGER, ZNAME TEXT, ZSIZE REAL, ZCREATED REAL);"
            "CREATE INDEX IF NOT EXISTS ZITEM_ZKEY_INDEX ON ZITEM (ZKEY);");
}

// One statement is prepared and bound again for each row. Keys start at 1 and ZKEY at 0, so the
// first row is (1, 1, 0, "item-0", 0.0, 0.0). A failure aborts, so the callers get no result to
// check.
void fillRaw(store::sql::Connection& db) {
    store::sql::Transaction tx(db);
    auto s = db.prepare("INSERT INTO ZITEM (Z_PK, Z_ENT, ZKEY, ZNAME, ZSIZE, ZCREATED) VALUES (?, 1, ?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
        // A named string, so the bound text is still alive when the statement runs.
        std::string n = name(i);
        s.bindInt(1, i + 1);
        s.bindInt(2, i);
        s.bindText(3, n);
        s.bindDouble(4, i * 0.5);
        s.bindDouble(5, double(i));
        if (!s.run()) std::abort();
        s.reset();
    }
    if (!tx.commit()) std::abort();
}

// The work in a process executed afresh each time, on a fresh file. These run first, while the
// benchmark's own process has made no store at all.
const bool storeFillRegistered = bench::registerFreshWork("store-fill", [](const std::string& path) { return fillStore(path); },
                                                          [] { model(); });  // the app's model exists before its first save
// Registered while the program's globals are set up, so the work is known before main starts. The
// name must match the one its benchmark passes to firstInNewProcess. It needs no preparing step,
// as plain SQL has no model to build.
const bool rawFillRegistered = bench::registerFreshWork("raw-fill", [](const std::string& path) {
    store::sql::Connection db;
    openRaw(db, path);
    fillRaw(db);
    return true;
});

// The time reported is what the child hands back, so removing the files is not counted. A negative
// number means the child failed; it is raised to zero before being recorded.
void firstInNewProcess(benchmark::State& state, const std::string& path, const std::string& work) {
    for (auto _ : state) {
        removeFiles(path);
        const double seconds = bench::secondsInFreshProcess(work, path);
        if (seconds < 0) state.SkipWithError("the child failed");
        state.SetIterationTime(std::max(seconds, 0.0));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_StoreInsert100kFirstSaveInNewProcess(benchmark::State& state) {
    firstInNewProcess(state, folder() + "/first.sqlite", "store-fill");
}
// UseManualTime makes the library take the times given to SetIterationTime. The count is fixed at
// 7, so the library does not pick its own number of processes to start.
BENCHMARK(BM_StoreInsert100kFirstSaveInNewProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_RawInsert100kFirstInNewProcess(benchmark::State& state) {
    firstInNewProcess(state, folder() + "/first-raw.sqlite", "raw-fill");
}
BENCHMARK(BM_RawInsert100kFirstInNewProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_StoreInsert100kOneSave(benchmark::State& state) {
    const std::string path = folder() + "/insert.sqlite";
    // Builds the shared model ahead of the loop, so the first iteration does not pay for it.
    model();
    for (auto _ : state) {
        state.PauseTiming();
        removeFiles(path);
        state.ResumeTiming();
        if (!fillStore(path)) state.SkipWithError("the save failed");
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
        // Lives for one iteration: it is closed, within the timing, before the next round removes
        // its files.
        store::sql::Connection db;
        openRaw(db, path);
        fillRaw(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawInsert100kOneTransaction)->Unit(benchmark::kMillisecond);

void BM_StoreFetch1000ByIndexedKey(benchmark::State& state) {
    const std::string path = folder() + "/fetch.sqlite";
    // The library may call this function more than once. Filling the same file twice would leave
    // two rows for each key and upset the count at the end.
    removeFiles(path);
    if (!fillStore(path)) std::abort();
    // The lookups get a new coordinator and context, which hold none of the objects that fillStore
    // made.
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model());
    coordinator->addPersistentStore(store::kSQLiteStoreType, "", path, {}, nullptr);
    store::Context context(coordinator);
    std::int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            store::FetchRequest r("Item");
            // Steps through the keys 97 apart: 0, 97, 194 and so on up to 96,903 for i = 999. That
            // is below 100,000, so the keys are all different and each matches one row.
            r.predicate = store::Predicate::format("key == %d", {(i * 97) % kRows});
            auto rows = context.executeFetchRequest(r);
            // A fetch without a result adds nothing, which the check after the loop then shows as
            // a miss.
            found += rows ? std::int64_t(rows->size()) : 0;
            benchmark::DoNotOptimize(rows);
        }
    }
    // One row is due for each lookup, so three iterations must find exactly 3,000.
    if (found != std::int64_t(state.iterations()) * kLookups) state.SkipWithError("lookups missed");
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_StoreFetch1000ByIndexedKey)->Unit(benchmark::kMicrosecond);

void BM_RawFetch1000ByIndexedKey(benchmark::State& state) {
    const std::string path = folder() + "/fetch-raw.sqlite";
    // A second filling of an old file would run into the primary keys already there and abort.
    removeFiles(path);
    store::sql::Connection db;
    openRaw(db, path);
    fillRaw(db);
    auto s = db.prepare("SELECT Z_PK, Z_ENT, ZKEY, ZNAME, ZSIZE, ZCREATED FROM ZITEM WHERE ZKEY = ?");
    std::int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            s.bindInt(1, (i * 97) % kRows);
            // Steps until no row is left, as the store's fetch also returns every match. The name
            // is copied out and the size read, so the row's values are really taken from SQLite.
            while (s.step() == store::sql::Step::Row) {
                std::string n(s.columnText(3));
                benchmark::DoNotOptimize(n);
                benchmark::DoNotOptimize(s.columnDouble(4));
                ++found;
            }
            // Ends this lookup's run so that the next key can be bound.
            s.reset();
        }
    }
    if (found != std::int64_t(state.iterations()) * kLookups) state.SkipWithError("lookups missed");
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_RawFetch1000ByIndexedKey)->Unit(benchmark::kMicrosecond);
}  // namespace

HALVERN_BENCH_MAIN_WITH_FRESH_PROCESSES()
