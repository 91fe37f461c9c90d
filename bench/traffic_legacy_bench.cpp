// Taking over the earlier traffic monitor's day usage file: 1,000 days of 100 records each go
// into the traffic recorder as day totals (a sum row and two day calibrations a day), beside the
// same rows written by raw sqlite3 in one transaction, and beside reading the file alone. Wall
// time: the store work runs on the recorder's own queue. The takeover and its raw peer are each
// timed over at least three seconds: a store's syncs make single runs vary by half their time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "AppShell/SysUtils.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/DataMgr.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "NetworkTraffic/IFUtil.h"
#include "tools/traffic/LegacyTrafficFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDays = 1000;
constexpr int kRecords = 100;

// Folders made for the run, removed at its end.
struct Scratch {
    std::string file, idle;
    ~Scratch() {
        std::error_code ec;
        if (!file.empty()) fs::remove_all(fs::path(file).parent_path().parent_path().parent_path(), ec);
        if (!idle.empty()) fs::remove_all(idle, ec);
    }
};
Scratch scratch;

// Where the sandbox rests between runs.
const std::string& idleRoot() {
    if (scratch.idle.empty()) scratch.idle = fnd::Sandbox::makeTemporaryRoot("halvern-legacy-idle");
    return scratch.idle;
}

// The file, written once: 1,000 days ending now.
const std::string& legacyFile() {
    static const std::string& file = scratch.file = [] {
        const std::string root = fnd::Sandbox::makeTemporaryRoot("halvern-legacy-bench");
        LegacyTrafficFolderOptions o;
        o.library = root + "/Library";
        o.days = kDays;
        o.recordsPerDay = kRecords;
        o.bytesPerRecord = 12345.5;
        o.lastDay = fnd::Clock::now();
        std::string error;
        if (!writeLegacyTrafficFolder(o, &error)) {
            std::fprintf(stderr, "traffic_legacy_bench: %s\n", error.c_str());
            std::abort();
        }
        return o.library + "/NetworkTraffic/DataUsageDetail.plist";
    }();
    return file;
}

// A new device holding the file, with a recorder over an empty store and no interfaces.
std::string freshDevice(bool withRecorder) {
    const std::string root = fnd::Sandbox::makeTemporaryRoot("halvern-legacy-run");
    fs::create_directories(root + "/Library/NetworkTraffic");
    fs::create_directories(root + "/sys/class/net");
    fs::copy_file(legacyFile(), root + "/Library/NetworkTraffic/DataUsageDetail.plist");
    fnd::Sandbox::setRoot(root);
    SysUtils::Paths p = SysUtils::paths();
    p.sys = root + "/sys";
    SysUtils::setPaths(p);
    if (withRecorder) IFDataMgr::sharedObject();
    else IFDataStorage::persistentStoreCoordinator();  // the empty store file only
    return root;
}

void BM_MigrateDayUsageFile(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = freshDevice(true);
        state.ResumeTiming();
        DataMgr::migrateToIFData();
        state.PauseTiming();
        fnd::DispatchQueue::settleSerialQueues();
        fnd::Sandbox::setRoot(idleRoot());
        fs::remove_all(root);
        state.ResumeTiming();
    }
    state.counters["days"] = kDays;
}
BENCHMARK(BM_MigrateDayUsageFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_ReadDayUsageFile(benchmark::State& state) {
    const std::string& file = legacyFile();
    std::size_t days = 0;
    for (auto _ : state) {
        auto bytes = fnd::FileManager::readFile(file, 64u << 20);
        days += DataMgr::legacyDayUsage(*bytes).size();
    }
    benchmark::DoNotOptimize(days);
}
BENCHMARK(BM_ReadDayUsageFile)->Unit(benchmark::kMillisecond)->UseRealTime();

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "traffic_legacy_bench: %s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
    return s;
}

void step(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_reset(s);
}

// The rows the takeover leaves: per day a daily sum pointing at two day calibrations (mobile data
// with the day's bytes, Wi-Fi with none) that point back at it, their sequence numbers, and the
// entities' highest keys. With `lookups`, each calibration first asks, as the recorder does,
// for the day's sum by its date and for the highest sequence number of its kind.
void rawSqliteSameRows(benchmark::State& state, bool lookups) {
    auto bytes = fnd::FileManager::readFile(legacyFile(), 64u << 20);
    const auto days = DataMgr::legacyDayUsage(*bytes);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = freshDevice(false);
        sqlite3* db = nullptr;
        sqlite3_open_v2((root + "/Library/IFData.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        std::map<std::string, int> ents;
        sqlite3_stmt* e = prepare(db, "SELECT Z_NAME, Z_ENT FROM Z_ENTITIES");
        while (sqlite3_step(e) == SQLITE_ROW) ents[reinterpret_cast<const char*>(sqlite3_column_text(e, 0))] = sqlite3_column_int(e, 1);
        sqlite3_finalize(e);
        state.ResumeTiming();

        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* sum = prepare(db, "INSERT INTO ZIF_DATA (Z_PK, Z_ENT, ZDATE, ZJUSTIFY_WWAN, ZJUSTIFY_WIFI) VALUES (?, ?, ?, ?, ?)");
        sqlite3_stmt* justify = prepare(db,
                                        "INSERT INTO ZJUSTIFY (Z_PK, Z_ENT, ZSEQUENCE, ZDATE, ZSEC_SINCE_BOOT, ZFROM_VALUE, "
                                        "ZTO_VALUE, ZDELTA_VALUE, ZSUM_JUSTIFY_WWAN, ZSUM_JUSTIFY_WIFI) VALUES (?, ?, ?, ?, ?, -1, ?, ?, ?, ?)");
        sqlite3_stmt* max = prepare(db, "UPDATE Z_ENTITIES SET Z_MAX = ? WHERE Z_ENT = ?");
        sqlite3_stmt* byDate = prepare(db, "SELECT Z_PK FROM ZIF_DATA WHERE Z_ENT = ? AND ZDATE = ? LIMIT 1");
        sqlite3_stmt* lastSequence =
            prepare(db, "SELECT Z_PK, ZSEQUENCE FROM ZJUSTIFY WHERE Z_ENT = ? ORDER BY ZSEQUENCE DESC LIMIT 1");
        const double now = fnd::Clock::now().secondsSinceReference;
        std::int64_t sumKey = 1000, justifyKey = 0;
        for (const auto& day : days) {
            const std::int64_t s = ++sumKey, wwan = ++justifyKey, wifi = ++justifyKey;
            for (auto [key, entity, value, wwanSide] :
                 {std::tuple{wwan, "JUSTIFY_SUM_DAILY_WWAN", day.bytes, true}, {wifi, "JUSTIFY_SUM_DAILY_WIFI", std::int64_t(0), false}}) {
                if (lookups) {
                    sqlite3_bind_int(byDate, 1, ents["SUM_DAILY"]);
                    sqlite3_bind_double(byDate, 2, day.date.secondsSinceReference);
                    while (sqlite3_step(byDate) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(byDate, 0));
                    sqlite3_reset(byDate);
                    sqlite3_bind_int(lastSequence, 1, ents[entity]);
                    while (sqlite3_step(lastSequence) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(lastSequence, 1));
                    sqlite3_reset(lastSequence);
                }
                sqlite3_bind_int64(justify, 1, key);
                sqlite3_bind_int(justify, 2, ents[entity]);
                sqlite3_bind_int64(justify, 3, (key + 1) / 2);
                sqlite3_bind_double(justify, 4, now);
                sqlite3_bind_int64(justify, 5, 3600);
                sqlite3_bind_int64(justify, 6, value);
                sqlite3_bind_int64(justify, 7, value);
                if (wwanSide) sqlite3_bind_int64(justify, 8, s), sqlite3_bind_null(justify, 9);
                else sqlite3_bind_null(justify, 8), sqlite3_bind_int64(justify, 9, s);
                step(justify);
            }
            sqlite3_bind_int64(sum, 1, s);
            sqlite3_bind_int(sum, 2, ents["SUM_DAILY"]);
            sqlite3_bind_double(sum, 3, day.date.secondsSinceReference);
            sqlite3_bind_int64(sum, 4, wwan);
            sqlite3_bind_int64(sum, 5, wifi);
            step(sum);
        }
        for (auto [entity, key] : {std::pair{"SUM_DAILY", sumKey}, {"JUSTIFY_SUM_DAILY_WWAN", justifyKey},
                                   {"JUSTIFY_SUM_DAILY_WIFI", justifyKey}}) {
            sqlite3_bind_int64(max, 1, key);
            sqlite3_bind_int(max, 2, ents[entity]);
            step(max);
        }
        sqlite3_finalize(sum);
        sqlite3_finalize(justify);
        sqlite3_finalize(max);
        sqlite3_finalize(byDate);
        sqlite3_finalize(lastSequence);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(db);
        fnd::Sandbox::setRoot(idleRoot());
        fs::remove_all(root);
        state.ResumeTiming();
    }
}
void BM_RawSqliteSameRows(benchmark::State& state) { rawSqliteSameRows(state, false); }
BENCHMARK(BM_RawSqliteSameRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
void BM_RawSqliteSameRowsAndLookups(benchmark::State& state) { rawSqliteSameRows(state, true); }
BENCHMARK(BM_RawSqliteSameRowsAndLookups)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
