// The traffic store at scale, on a year of history of 30,000 and of 3,000,000 samples (made once
// by tools/traffic into $HALVERN_TRAFFIC_BENCH_DATA, default /tmp/halvern-traffic-bench, and
// copied afresh for each run): one sample's store work, the first sample after a reboot whose
// last mobile sample lies 1,000,000 rows back, and the month totals of both kinds. Each runs
// beside the same statements in raw sqlite3 on the same file. Also what the month history reads:
// a month page's day rows (also after a move to another zone), and a tapped day's places.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "AppShell/SysUtils.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"
#include "NetworkTraffic/DataMgr.h"
#include "NetworkTraffic/IFDataCalc.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "NetworkTraffic/IFUtil.h"
#include "Store/Context.h"
#include "bench/TempFolder.h"
#include "tools/traffic/TrafficHistory.h"

namespace fs = std::filesystem;

namespace {

const char* kColumns =
    "Z_PK, Z_ENT, ZWWAN_IN, ZWWAN_OUT, ZWIFI_IN, ZWIFI_OUT, ZLATITUDE, ZLONGITUDE, ZDATE, ZHAS_WWAN_LOCATION, "
    "ZHAS_WIFI_LOCATION, ZJUSTIFY_WWAN, ZJUSTIFY_WIFI, ZSEQUENCE, ZDATE1, ZSEC_SINCE_BOOT, ZWWAN_IN_INCREMENT, "
    "ZWWAN_OUT_INCREMENT, ZWIFI_IN_INCREMENT, ZWIFI_OUT_INCREMENT, ZBOOT, ZKEY";

struct History {
    std::string root;
    fnd::Date end;        // the last sample's moment
    double boot = 0;      // the boot moment, seconds since the reference date
    std::uint32_t wifiIn = 0;
    std::map<std::string, int> ents;
};

std::string dataFolder() {
    const char* env = std::getenv("HALVERN_TRAFFIC_BENCH_DATA");
    return env && *env ? env : "/tmp/halvern-traffic-bench";
}

sqlite3* openRaw(const std::string& root) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((root + "/Library/IFData.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "traffic_bench: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
        std::abort();
    }
    return s;
}

// Runs a statement to its end, reading every column of every row as the store would.
std::int64_t drain(sqlite3_stmt* s) {
    std::int64_t acc = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c) acc += sqlite3_column_int64(s, c);
    sqlite3_reset(s);
    return acc;
}

// A sum row as read, to be written back whole (as the store writes a changed row).
struct RowCopy {
    std::int64_t key = 0;
    std::vector<sqlite3_value*> values;  // ZWWAN_IN .. ZJUSTIFY_WIFI, then ZKEY
    RowCopy() = default;
    RowCopy(RowCopy&& o) noexcept : key(o.key), values(std::move(o.values)) { o.values.clear(); }
    ~RowCopy() {
        for (auto* v : values) sqlite3_value_free(v);
    }
};

void collect(sqlite3_stmt* s, std::vector<RowCopy>& rows) {
    while (sqlite3_step(s) == SQLITE_ROW) {
        RowCopy r;
        r.key = sqlite3_column_int64(s, 0);
        for (int c = 2; c <= 12; ++c) r.values.push_back(sqlite3_value_dup(sqlite3_column_value(s, c)));
        r.values.push_back(sqlite3_value_dup(sqlite3_column_value(s, 21)));
        rows.push_back(std::move(r));
    }
    sqlite3_reset(s);
}

void writeCounter(const std::string& sys, const char* name, std::uint64_t rx, std::uint64_t tx) {
    const std::string dir = sys + "/class/net/" + name + "/statistics";
    fnd::FileManager::createDirectory(dir);
    fnd::FileManager::writeFile(dir + "/rx_bytes", std::to_string(rx) + "\n");
    fnd::FileManager::writeFile(dir + "/tx_bytes", std::to_string(tx) + "\n");
}

// A fresh copy of the history of that size, made the current sandbox, with the device's clock,
// boot and counters where the history ends.
History& history(std::size_t samples) {
    static std::map<std::size_t, History> made;
    auto it = made.find(samples);
    if (it == made.end()) {
        const std::string cached = dataFolder() + "/" + std::to_string(samples);
        if (!fs::exists(cached + "/Library/IFData.sqlite")) {
            fnd::Sandbox::setRoot(cached);
            TrafficHistoryOptions o;
            o.samples = samples;
            o.mobileQuietTail = samples >= 3000000 ? 1000000 : samples / 3;
            o.end = fnd::Clock::now();
            std::string error;
            if (!buildTrafficHistory(o, &error)) {
                std::fprintf(stderr, "traffic_bench: %s\n", error.c_str());
                std::abort();
            }
        }
        History h;
        h.root = bench::freshFolder();
        fs::create_directories(h.root + "/Library");
        for (const char* suffix : {"", "-wal", "-shm"})
            if (fs::exists(cached + "/Library/IFData.sqlite" + suffix))
                fs::copy_file(cached + "/Library/IFData.sqlite" + suffix, h.root + "/Library/IFData.sqlite" + suffix);
        sqlite3* db = openRaw(h.root);
        sqlite3_stmt* s = prepare(db, "SELECT Z_NAME, Z_ENT FROM Z_ENTITIES");
        while (sqlite3_step(s) == SQLITE_ROW)
            h.ents[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
        sqlite3_finalize(s);
        s = prepare(db, "SELECT ZDATE1, ZWIFI_IN FROM ZIF_DATA WHERE Z_ENT = ? ORDER BY ZSEQUENCE DESC LIMIT 1");
        sqlite3_bind_int(s, 1, h.ents["HISTORY_PRIMARY"]);
        sqlite3_step(s);
        h.end = fnd::Date{sqlite3_column_double(s, 0)};
        h.wifiIn = std::uint32_t(sqlite3_column_int64(s, 1));
        sqlite3_finalize(s);
        s = prepare(db, "SELECT ZTV_SEC FROM ZBOOT ORDER BY ZSEQUENCE DESC LIMIT 1");
        sqlite3_step(s);
        h.boot = fnd::Date::fromUnix(double(sqlite3_column_int64(s, 0))).secondsSinceReference;
        sqlite3_finalize(s);
        sqlite3_close(db);
        it = made.emplace(samples, std::move(h)).first;
    }
    History& h = it->second;
    if (fnd::Sandbox::root() != h.root) {
        fnd::Sandbox::setRoot(h.root);
        SysUtils::Paths p = SysUtils::paths();
        p.sys = h.root + "/tmp/sys";
        SysUtils::setPaths(p);
    }
    if (!fnd::Clock::isVirtual() || fnd::Clock::now() < h.end) fnd::Clock::useVirtual(h.end.adding(60));
    IFUtil::setBootSecondsSource([boot = h.boot]() -> std::optional<double> { return fnd::Clock::now().secondsSinceReference - boot; });
    return h;
}

// The statements of one ordinary sample, as the store runs them: the last sample (twice: for the
// previous sample and for numbering), the interface readings, the Wi-Fi total, the day's and the
// hour's sums, then one transaction that inserts the sample and updates the five rows.
struct RawSample {
    sqlite3* db;
    sqlite3_stmt *last, *interfaces, *byKey, *range, *maxKey, *rowMax, *setMax, *insert, *update, *begin, *commit;
    History& h;
    std::int64_t sequence = 0;

    explicit RawSample(History& history) : h(history) {
        db = openRaw(h.root);
        const std::string select = std::string("SELECT ") + kColumns + " FROM ZIF_DATA";
        last = prepare(db, select + " WHERE Z_ENT = ? ORDER BY ZSEQUENCE DESC, Z_PK LIMIT 1");
        interfaces = prepare(db, select + " WHERE Z_ENT = ? AND ZKEY IS NOT ? ORDER BY Z_PK");
        byKey = prepare(db, select + " WHERE Z_ENT = ? AND ZKEY = ? ORDER BY Z_PK LIMIT 1");
        range = prepare(db, select + " WHERE Z_ENT = ? AND ZDATE >= ? AND ZDATE < ? ORDER BY ZDATE, Z_PK");
        maxKey = prepare(db, "SELECT Z_MAX FROM Z_ENTITIES WHERE Z_ENT = ?");
        rowMax = prepare(db, "SELECT MAX(Z_PK) FROM ZIF_DATA");
        setMax = prepare(db, "UPDATE Z_ENTITIES SET Z_MAX = ? WHERE Z_ENT = ?");
        insert = prepare(db, std::string("INSERT INTO ZIF_DATA (") + kColumns +
                                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        update = prepare(db,
                         "UPDATE ZIF_DATA SET ZWWAN_IN = ?, ZWWAN_OUT = ?, ZWIFI_IN = ?, ZWIFI_OUT = ?, ZLATITUDE = ?, "
                         "ZLONGITUDE = ?, ZDATE = ?, ZHAS_WWAN_LOCATION = ?, ZHAS_WIFI_LOCATION = ?, ZJUSTIFY_WWAN = ?, "
                         "ZJUSTIFY_WIFI = ?, ZKEY = ? WHERE Z_PK = ?");
        begin = prepare(db, "BEGIN IMMEDIATE");
        commit = prepare(db, "COMMIT");
    }
    ~RawSample() {
        for (auto* s : {last, interfaces, byKey, range, maxKey, rowMax, setMax, insert, update, begin, commit}) sqlite3_finalize(s);
        sqlite3_close(db);
    }
    std::int64_t lastSample() {
        sqlite3_bind_int(last, 1, h.ents["HISTORY_PRIMARY"]);
        sqlite3_step(last);
        std::int64_t seq = sqlite3_column_int64(last, 13);
        for (int c = 0; c < sqlite3_column_count(last); ++c) benchmark::DoNotOptimize(sqlite3_column_int64(last, c));
        sqlite3_reset(last);
        return seq;
    }
    void sums(const char* entity, fnd::Date from, fnd::Date to, std::vector<RowCopy>& rows) {
        sqlite3_bind_int(range, 1, h.ents[entity]);
        sqlite3_bind_double(range, 2, from.secondsSinceReference);
        sqlite3_bind_double(range, 3, to.secondsSinceReference);
        collect(range, rows);
    }
    void run(fnd::Date now) {
        IFUtil& u = IFUtil::sharedObject();
        std::vector<RowCopy> changed;
        sequence = lastSample();
        lastSample();
        sqlite3_bind_int(interfaces, 1, h.ents["SUM_SPECIAL"]);
        sqlite3_bind_text(interfaces, 2, ifdata::kWifiTrafficSinceBoot, -1, SQLITE_STATIC);
        collect(interfaces, changed);
        sqlite3_bind_int(byKey, 1, h.ents["SUM_SPECIAL"]);
        sqlite3_bind_text(byKey, 2, ifdata::kWifiTrafficSinceBoot, -1, SQLITE_STATIC);
        collect(byKey, changed);
        sums("SUM_DAILY", u.dateByDay(now), u.dateByNextDay(u.dateByDay(now)), changed);
        sums("SUM_HOURLY", u.dateByHour(now), u.dateByNextHour(u.dateByHour(now)), changed);

        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_int(maxKey, 1, h.ents["IF_DATA"]);
        std::int64_t key = (sqlite3_step(maxKey), sqlite3_column_int64(maxKey, 0));
        sqlite3_reset(maxKey);
        key = std::max<std::int64_t>(key, (sqlite3_step(rowMax), sqlite3_column_int64(rowMax, 0))) + 1;
        sqlite3_reset(rowMax);
        sqlite3_bind_int64(setMax, 1, key);
        sqlite3_bind_int(setMax, 2, h.ents["IF_DATA"]);
        sqlite3_step(setMax);
        sqlite3_reset(setMax);
        sqlite3_bind_int64(insert, 1, key);
        sqlite3_bind_int(insert, 2, h.ents["HISTORY_PRIMARY"]);
        // A Wi-Fi sample as the store writes it: no mobile data, no place, no sum columns.
        const std::int64_t values[] = {0, 0, 1000, 100};
        for (int c = 3; c <= 6; ++c) sqlite3_bind_int64(insert, c, values[c - 3]);
        for (int c = 7; c <= 13; ++c) sqlite3_bind_null(insert, c);
        sqlite3_bind_int64(insert, 14, sequence + 1);
        sqlite3_bind_double(insert, 15, now.secondsSinceReference);
        sqlite3_bind_int64(insert, 16, std::int64_t(now.secondsSinceReference - h.boot));
        const std::int64_t increments[] = {0, 0, 50000, 5000};
        for (int c = 17; c <= 20; ++c) sqlite3_bind_int64(insert, c, increments[c - 17]);
        sqlite3_bind_int64(insert, 21, 1);
        sqlite3_bind_null(insert, 22);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        for (const RowCopy& row : changed) {  // two interfaces, the Wi-Fi total, the day, the hour
            for (std::size_t c = 0; c < row.values.size(); ++c) sqlite3_bind_value(update, int(c) + 1, row.values[c]);
            sqlite3_bind_int64(update, 3, sqlite3_value_int64(row.values[2]) + 50000);  // Wi-Fi bytes in
            sqlite3_bind_int64(update, 13, row.key);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_step(commit);
        sqlite3_reset(commit);
    }
};

void BM_SampleStoreWork(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    const std::string sys = h.root + "/tmp/sys";
    auto w = std::make_unique<IFDataCalc>();
    std::uint64_t wifi = h.wifiIn;
    for (auto _ : state) {
        state.PauseTiming();
        wifi += 50000;
        writeCounter(sys, "wl0", wifi, wifi / 10);
        writeCounter(sys, "ww0", 0, 0);
        fnd::Clock::advance(10);
        state.ResumeTiming();
        w->recordTrafficAtCurrentLocation(nullptr, false);
    }
}
BENCHMARK(BM_SampleStoreWork)->Arg(30000)->Arg(3000000)->Unit(benchmark::kMicrosecond);

void BM_SampleStoreWorkRawSqlite(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    RawSample raw(h);
    for (auto _ : state) {
        state.PauseTiming();
        fnd::Clock::advance(10);
        state.ResumeTiming();
        raw.run(fnd::Clock::now());
    }
}
BENCHMARK(BM_SampleStoreWorkRawSqlite)->Arg(30000)->Arg(3000000)->Unit(benchmark::kMicrosecond);

// The first sample of a new boot looks back for the last sample of each kind; the mobile one lies
// 1,000,000 rows back. Its mobile counters are cleared again after each run so the look-up stays
// as long.
void BM_FirstSampleAfterReboot(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    const std::string sys = h.root + "/tmp/sys";
    sqlite3* db = openRaw(h.root);
    sqlite3_stmt* quiet = prepare(db, "UPDATE ZIF_DATA SET ZWWAN_IN = 0, ZWWAN_OUT = 0 WHERE Z_ENT = ? AND ZSEQUENCE >= ?");
    std::int64_t rebootAt = 0;
    std::uint64_t wifi = 1000000;
    for (auto _ : state) {
        state.PauseTiming();
        fnd::Clock::advance(600);
        double boot = fnd::Clock::now().secondsSinceReference - 100;
        IFUtil::setBootSecondsSource([boot]() -> std::optional<double> { return fnd::Clock::now().secondsSinceReference - boot; });
        // Lower than before: the counters started again, so the previous sample does not count.
        wifi -= 100;
        writeCounter(sys, "wl0", wifi, 100);
        writeCounter(sys, "ww0", 5000, 500);
        auto w = std::make_unique<IFDataCalc>();
        if (!rebootAt) rebootAt = w->lastEntityObject(ifdata::kHistoryPrimary)->valueForKey("sequence").asInt() + 1;
        state.ResumeTiming();
        w->recordTrafficAtCurrentLocation(nullptr, false);
        state.PauseTiming();
        sqlite3_bind_int(quiet, 1, h.ents["HISTORY_PRIMARY"]);
        sqlite3_bind_int64(quiet, 2, rebootAt);
        sqlite3_step(quiet);
        sqlite3_reset(quiet);
        state.ResumeTiming();
    }
    sqlite3_finalize(quiet);
    sqlite3_close(db);
    // Back to the history's own boot for the benchmarks that follow.
    IFUtil::setBootSecondsSource([boot = h.boot]() -> std::optional<double> { return fnd::Clock::now().secondsSinceReference - boot; });
}
BENCHMARK(BM_FirstSampleAfterReboot)->Arg(3000000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_FirstSampleAfterRebootRawSqlite(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    RawSample raw(h);
    // The last sample of each kind as the recorder keeps it: one row by its key, through the
    // (entity, key) index, rather than a walk back through the history that no index answers.
    for (auto _ : state) {
        state.PauseTiming();
        fnd::Clock::advance(600);
        state.ResumeTiming();
        raw.run(fnd::Clock::now());
        for (const char* key : {ifdata::kLastWWANSample, ifdata::kLastWiFiSample}) {
            sqlite3_bind_int(raw.byKey, 1, h.ents[ifdata::kSumSpecial]);
            sqlite3_bind_text(raw.byKey, 2, key, -1, SQLITE_STATIC);
            benchmark::DoNotOptimize(drain(raw.byKey));
        }
    }
}
BENCHMARK(BM_FirstSampleAfterRebootRawSqlite)->Arg(3000000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_TrafficUsageThisMonth(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    IFDataCalc reader;
    const int type = int(state.range(1));
    std::int64_t total = 0;
    for (auto _ : state) total += reader.trafficUsageThisMonth(type);
    benchmark::DoNotOptimize(total);
    (void)h;
}
BENCHMARK(BM_TrafficUsageThisMonth)->Args({30000, 0})->Args({30000, 1})->Args({3000000, 0})->Args({3000000, 1})->Unit(benchmark::kMicrosecond);

// The month's daily rows and the newest month calibration, summed as the engine sums them.
void BM_TrafficUsageThisMonthRawSqlite(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    const int type = int(state.range(1));
    sqlite3* db = openRaw(h.root);
    sqlite3_stmt* days = prepare(db, std::string("SELECT ") + kColumns +
                                         " FROM ZIF_DATA WHERE Z_ENT = ? AND ZDATE >= ? AND ZDATE < ? ORDER BY ZDATE, Z_PK");
    sqlite3_stmt* justify = prepare(db,
                                    "SELECT Z_PK, Z_ENT, ZSEQUENCE, ZDATE, ZSEC_SINCE_BOOT, ZFROM_VALUE, ZTO_VALUE, ZDELTA_VALUE, "
                                    "ZSUM_JUSTIFY_WWAN, ZSUM_JUSTIFY_WIFI FROM ZJUSTIFY WHERE Z_ENT = ? AND ZDATE >= ? AND ZDATE <= ? "
                                    "ORDER BY ZSEQUENCE DESC, Z_PK LIMIT 1");
    IFUtil& u = IFUtil::sharedObject();
    std::int64_t total = 0;
    for (auto _ : state) {
        fnd::Date now = fnd::Clock::now();
        fnd::Date start = type ? u.dateByMonth(now) : u.dateOfContractDayThisMonth(1, now);
        fnd::Date end = type ? u.dateByNextMonth(start) : u.dateOfContractDayNextMonth(1, start);
        sqlite3_bind_int(days, 1, h.ents["SUM_DAILY"]);
        sqlite3_bind_double(days, 2, start.secondsSinceReference);
        sqlite3_bind_double(days, 3, end.secondsSinceReference);
        while (sqlite3_step(days) == SQLITE_ROW)
            total += type ? sqlite3_column_int64(days, 4) + sqlite3_column_int64(days, 5)
                          : sqlite3_column_int64(days, 2) + sqlite3_column_int64(days, 3);
        sqlite3_reset(days);
        sqlite3_bind_int(justify, 1, h.ents[type ? "JUSTIFY_SUM_MONTHLY_WIFI" : "JUSTIFY_SUM_MONTHLY_WWAN"]);
        sqlite3_bind_double(justify, 2, start.secondsSinceReference);
        sqlite3_bind_double(justify, 3, now.secondsSinceReference);
        total += drain(justify);
    }
    benchmark::DoNotOptimize(total);
    sqlite3_finalize(days);
    sqlite3_finalize(justify);
    sqlite3_close(db);
}
BENCHMARK(BM_TrafficUsageThisMonthRawSqlite)->Args({30000, 0})->Args({30000, 1})->Args({3000000, 0})->Args({3000000, 1})->Unit(benchmark::kMicrosecond);

// A page of the month history: the calendar month's daily sums and the day rows made of them.
void BM_HistoryMonthRows(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    IFDataCalc reader;
    std::size_t rows = 0;
    for (auto _ : state) rows += DataMgr::addZeroToDaysHaveNoData(reader.summariesForMonth(h.end), h.end, 0).size();
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_HistoryMonthRows)->Arg(30000)->Arg(3000000)->Unit(benchmark::kMicrosecond);

// The same page after the phone moved to a zone whose days begin at other hours than the zone
// the history was recorded in: the month's hour rows are regrouped into the new zone's days.
void BM_HistoryMonthRowsAfterAMove(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    const fnd::TimeZone kolkata = *fnd::TimeZone::named("Asia/Kolkata");
    const bool recordedThere = fnd::TimeZone::defaultTimeZone().secondsFromGMT(h.end) == kolkata.secondsFromGMT(h.end);
    fnd::TimeZone::setDefaultTimeZone(recordedThere ? *fnd::TimeZone::named("America/New_York") : kolkata);
    IFDataCalc reader;
    std::size_t rows = 0;
    for (auto _ : state) rows += DataMgr::addZeroToDaysHaveNoData(reader.summariesForMonth(h.end), h.end, 0).size();
    benchmark::DoNotOptimize(rows);
    fnd::TimeZone::resetToMachineZone();
}
BENCHMARK(BM_HistoryMonthRowsAfterAMove)->Arg(30000)->Arg(3000000)->Unit(benchmark::kMicrosecond);

// A tapped day of the month history: the places where the day's mobile data was used.
void BM_HistoryDayPlaces(benchmark::State& state) {
    History& h = history(std::size_t(state.range(0)));
    IFDataCalc reader;
    std::size_t places = 0;
    for (auto _ : state) places += reader.locationSummariesForDay(h.end, int(state.range(1))).size();
    benchmark::DoNotOptimize(places);
    state.counters["places"] = double(reader.locationSummariesForDay(h.end, int(state.range(1))).size());
}
BENCHMARK(BM_HistoryDayPlaces)->Args({30000, 0})->Args({30000, 1})->Args({3000000, 0})->Args({3000000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
