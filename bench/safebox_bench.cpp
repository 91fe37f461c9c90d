// The vault's data layer beside raw SQLite on the same store file: the four item counts and size
// sums over 30,000 items, 1,000 notes added with one save each, and migrating a 30,000-item store
// of the earlier model. Compare each Vault* figure with the Raw* one below it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"
#include "ZadiviDav/Data/SafeBoxDataModel.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

// Divides evenly by the four kinds, giving 7,500 items of each.
constexpr int kItems = 30000;
constexpr int kNotes = 1000;
const char* const kKinds[] = {"PicInfos", "VideoInfos", "AudioInfos", "NoteInfos"};

SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }
std::string storePath() { return fnd::path::join(coreDataFolderPath(), "SafeBox.sqlite"); }

// The -wal and -shm files must go with the store: SQLite would otherwise take a left-over log as
// belonging to the next file put at this path. A name that does not exist is no error to remove.
void removeStore(const std::string& path) {
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
}

// Aborts rather than using assert, so a failed setup step also stops a build with NDEBUG, before
// any figure is printed for it.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "safebox_bench: %s failed\n", what);
        std::abort();
    }
}

// Item i takes its kind from i % 4 and its folder from i % 12: item 5 is a VideoInfos with fid 6,
// dirId 5 and size 1005. As 4 divides 12, each kind falls in just three folders, pictures in 0, 4
// and 8. Everything goes in with one save.
void fill(store::Context& c, bool withRows) {
    for (int i = 0; i < kItems; ++i) {
        auto o = c.insertNewObject(kKinds[i % 4]);
        o->setValue(i + 1, "fid");
        o->setValue(i % 12, "dirId");
        o->setValue("F" + std::to_string(i), "fileName");
        o->setValue(1000 + i, "filesize");
        o->setValue(fnd::Date{double(i)}, "createTime");
    }
    if (withRows) {
        c.insertNewObject("SettingInfos");
        c.insertNewObject("ConfigInfos");
    }
    check(c.save(), "filling a store");
}

// One sandbox for the run: a vault store of 30,000 current-model items, and a template of the
// same items on the earlier model for the migrations.
struct Sandbox {
    std::string root, earlierTemplate;
    // The order matters: the bundle and root are set before the first use of the vault and of the
    // tmp path. The template is then written through a coordinator of its own on the earlier
    // model, apart from the vault's store.
    Sandbox() {
        root = fnd::Sandbox::makeTemporaryRoot("halvern-bench");
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Sandbox::setRoot(root);
        fill(*vault().managedObjectContext(), false);  // the start made its rows
        earlierTemplate = fnd::path::join(fnd::Sandbox::tmp(), "earlier.sqlite");
        auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(safeBoxEarlierModel());
        check(coordinator->addPersistentStore(store::kSQLiteStoreType, "", earlierTemplate, {}, nullptr), "making the template");
        store::Context context(coordinator);
        fill(context, true);
    }
    ~Sandbox() {
        // The error_code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Built by whichever benchmark asks first, so a filtered run works too. The benchmarks call it
// ahead of their loops to keep the filling out of the timing.
Sandbox& sandbox() {
    static Sandbox s;
    return s;
}

// The caller owns the connection and must finalize its statements before sqlite3_close, which
// refuses to close while one is left.
sqlite3* openRaw(const std::string& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "opening raw");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return db;
}

// The SQL text doubles as the failure message. The caller finalizes the statement.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, sql);
    return s;
}

// The numbers are looked up by name, not written into the benchmarks, since they belong to the
// store's model. Each name is copied into the map's key before the next step, which ends the life
// of SQLite's text pointer.
std::map<std::string, int> entityNumbers(sqlite3* db) {
    std::map<std::string, int> ents;
    sqlite3_stmt* s = prepare(db, "SELECT Z_NAME, Z_ENT FROM Z_ENTITIES");
    while (sqlite3_step(s) == SQLITE_ROW) ents[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
    sqlite3_finalize(s);
    return ents;
}

// ---- The four counts and sums ----

void BM_VaultCountsAndSums(benchmark::State& state) {
    sandbox();
    // The results are added up and handed to DoNotOptimize so that the calls cannot be dropped as
    // unused.
    std::uint64_t seen = 0;
    for (auto _ : state) {
        seen += vault().getTotalPics() + vault().getTotalVideos() + vault().getTotalAudios() + vault().getTotalNotes();
        seen += vault().getTotalSizeOfPics() + vault().getTotalSizeOfVideos() + vault().getTotalSizeOfAudios() +
                vault().getTotalSizeOfNotes();
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_VaultCountsAndSums)->Unit(benchmark::kMicrosecond);

void BM_RawCountsAndSums(benchmark::State& state) {
    sandbox();
    sqlite3* db = openRaw(storePath());
    const auto ents = entityNumbers(db);
    // The four kinds share one table and differ by Z_ENT, so one statement serves them all with a
    // new binding.
    sqlite3_stmt* count = prepare(db, "SELECT COUNT(*) FROM ZFILEINFOS WHERE Z_ENT = ?");
    // TOTAL gives 0.0 where SUM would give NULL for no rows. For the 7,500 pictures, with sizes
    // 1000, 1004 and so on up to 30996, it gives 119,985,000.
    sqlite3_stmt* sum = prepare(db, "SELECT TOTAL(ZFILESIZE) FROM ZFILEINFOS WHERE Z_ENT = ?");
    std::uint64_t seen = 0;
    // Two statements by four kinds make eight queries an iteration, matching the eight calls on
    // the vault.
    for (auto _ : state)
        for (sqlite3_stmt* s : {count, sum})
            for (const char* kind : kKinds) {
                sqlite3_bind_int(s, 1, ents.at(kind));
                sqlite3_step(s);
                seen += std::uint64_t(sqlite3_column_int64(s, 0));
                // Without the reset the next bind would be refused, as the statement is still in
                // the middle of its run.
                sqlite3_reset(s);
            }
    benchmark::DoNotOptimize(seen);
    sqlite3_finalize(count);
    sqlite3_finalize(sum);
    sqlite3_close(db);
}
BENCHMARK(BM_RawCountsAndSums)->Unit(benchmark::kMicrosecond);

// ---- Notes, one save each ----

void BM_VaultAdd1000NotesOneSaveEach(benchmark::State& state) {
    sandbox();
    vault().setDefaultAudioName(std::string("benchKey"));
    for (auto _ : state)
        for (int i = 0; i < kNotes; ++i)
            if (vault().addNoteWithString("note text " + std::to_string(i), 3, "title") != 0) state.SkipWithError("add note");
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_VaultAdd1000NotesOneSaveEach)->Unit(benchmark::kMillisecond);

void BM_RawAdd1000RowsOneTransactionEach(benchmark::State& state) {
    sandbox();
    sqlite3* db = openRaw(storePath());
    // Uses at(), so a store without this entity throws instead of inserting rows under number 0.
    const int ent = entityNumbers(db).at("NoteInfos");
    sqlite3_stmt* insert = prepare(db, "INSERT INTO ZFILEINFOS (Z_PK, Z_ENT, ZFID, ZDIRID, ZFILENAME, ZFILESIZE, ZCREATETIME, ZMODIFIEDTIME) "
                                       "VALUES (?, ?, ?, 3, 'F', 32, 0, 0)");
    // Keys run from 100,000,001, far above those of the filled items, and keep rising across
    // iterations so that no primary key repeats.
    std::int64_t key = 100000000;
    for (auto _ : state)
        for (int i = 0; i < kNotes; ++i) {
            // Takes the write lock at once instead of at the insert. Each row has its own
            // transaction, as each note has its own save.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(insert, 1, ++key);
            sqlite3_bind_int(insert, 2, ent);
            sqlite3_bind_int64(insert, 3, key);
            if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("raw insert");
            sqlite3_reset(insert);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    state.SetItemsProcessed(state.iterations() * kNotes);
    // Takes out just the rows added here, by their key range. The library may call this function
    // several times with more iterations, and each call starts again from the same first key.
    sqlite3_exec(db, "DELETE FROM ZFILEINFOS WHERE Z_PK > 100000000", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawAdd1000RowsOneTransactionEach)->Unit(benchmark::kMillisecond);

// ---- Migration of a 30,000-item store of the earlier model ----

void BM_VaultMigrate30000Items(benchmark::State& state) {
    sandbox();
    for (auto _ : state) {
        state.PauseTiming();
        fnd::Sandbox::setRoot(sandbox().root);  // the app starts again, on the earlier store
        // The migration changes the store it runs on, so each iteration gets a fresh copy of the
        // template. The old files go first because copy_file fails when the target exists.
        removeStore(storePath());
        std::filesystem::copy_file(sandbox().earlierTemplate, storePath());
        // The version check reads 1 for the earlier model and 0 once migrated. Checking it here
        // keeps a run that has nothing to migrate from being timed.
        check(vault().checkFileVersion() == 1, "an earlier store");
        state.ResumeTiming();
        vault().startMigrationWithMigrationObserver(nullptr);
        // Draining is part of the timed work, so what the migration puts on the queues is counted.
        check(fnd::DispatchQueue::drain(120), "draining");
        state.PauseTiming();
        // Counted under FileInfos, which takes in all four kinds: a migration that lost even one
        // item would abort here.
        check(vault().checkFileVersion() == 0 && vault().getTotalFilesWithEntityName("FileInfos") == kItems, "the migration");
        // The clock must be running again when the loop comes round, as the library stops it
        // itself after the last iteration.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_VaultMigrate30000Items)->Unit(benchmark::kMillisecond);

// Every table's rows into a new file, in one transaction: by SQLite's `INSERT INTO ... SELECT *`,
// which moves whole records between identical tables without reading them, or row by row, each
// row read and written again through prepared statements, the least a hand-written migration does
// (only a table that a migration keeps as it was can take the shortcut).
void rawCopy(benchmark::State& state, bool rowByRow) {
    sandbox();
    const std::string from = fnd::path::join(fnd::Sandbox::tmp(), "raw-from.sqlite");
    const std::string to = fnd::path::join(fnd::Sandbox::tmp(), "raw-to.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        removeStore(from);
        removeStore(to);
        // Opening switches the file to WAL, which is recorded in the file, so the work is done on
        // a copy and the template stays as it was.
        std::filesystem::copy_file(sandbox().earlierTemplate, from);
        state.ResumeTiming();
        sqlite3* db = openRaw(from);
        sqlite3_exec(db, ("ATTACH '" + to + "' AS d").c_str(), nullptr, nullptr, nullptr);
        // The journal mode cannot be switched to WAL inside a transaction, so this comes before
        // BEGIN.
        sqlite3_exec(db, "PRAGMA d.journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // The list is read to its end and its statement finalized before the first table is made,
        // so no read of the schema is open meanwhile. Only tables are listed; separate indexes are
        // not carried over.
        std::vector<std::pair<std::string, std::string>> tables;
        sqlite3_stmt* s = prepare(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table'");
        while (sqlite3_step(s) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        sqlite3_finalize(s);
        for (auto& [name, sql] : tables) {
            std::string create = sql;
            // Puts the schema name before the table's: in "CREATE TABLE ZX (" the word is found at
            // 7, and "d." goes in at 13, giving "CREATE TABLE d.ZX (". The text must hold "TABLE "
            // in capitals.
            create.insert(create.find("TABLE ") + 6, "d.");
            check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "raw create");
            if (!rowByRow) {
                check(sqlite3_exec(db, ("INSERT INTO d.\"" + name + "\" SELECT * FROM main.\"" + name + "\"").c_str(), nullptr, nullptr,
                                   nullptr) == SQLITE_OK,
                      "raw copy");
                continue;
            }
            sqlite3_stmt* read = prepare(db, ("SELECT * FROM main.\"" + name + "\"").c_str());
            const int columns = sqlite3_column_count(read);
            std::string insert = "INSERT INTO d.\"" + name + "\" VALUES (?";
            // One placeholder stands in the text already, so the count starts at 1: three columns
            // give "(?, ?, ?", closed when the statement is prepared.
            for (int c = 1; c < columns; ++c) insert += ", ?";
            sqlite3_stmt* write = prepare(db, (insert + ")").c_str());
            while (sqlite3_step(read) == SQLITE_ROW) {
                // Parameters count from 1 and columns from 0. Binding the value itself keeps its
                // type, so NULLs, numbers and text arrive unchanged.
                for (int c = 0; c < columns; ++c) sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
                check(sqlite3_step(write) == SQLITE_DONE, "raw row copy");
                sqlite3_reset(write);
            }
            sqlite3_finalize(read);
            sqlite3_finalize(write);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Closing is timed as well; SQLite moves the log into the database file when the last
        // connection closes.
        sqlite3_close(db);
    }
    // The rate is per item, though the few rows of the other tables are copied too.
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_RawCopy30000Items(benchmark::State& state) { rawCopy(state, false); }
BENCHMARK(BM_RawCopy30000Items)->Unit(benchmark::kMillisecond);

void BM_RawRowByRowCopy30000Items(benchmark::State& state) { rawCopy(state, true); }
BENCHMARK(BM_RawRowByRowCopy30000Items)->Unit(benchmark::kMillisecond);

}  // namespace
