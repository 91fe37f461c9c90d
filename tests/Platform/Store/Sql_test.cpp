#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Foundation/Sandbox.h"
#include "Store/Sql.h"
#include "support/KillAt.h"

using store::sql::ColumnType;
using store::sql::Connection;
using store::sql::OpenMode;
using store::sql::Step;
using store::sql::Transaction;

namespace {

std::string dbPath() { return fnd::Sandbox::library() + "/layer.sqlite"; }

// A rollback-journal file with three rows, as the call-interception database is.
Connection filled(int busyTimeoutMs = 50) {
    Connection c;
    EXPECT_TRUE(c.open(dbPath(), OpenMode::Create, false, busyTimeoutMs)) << c.errorMessage();
    EXPECT_TRUE(c.exec("CREATE TABLE IF NOT EXISTS t (n INTEGER, s TEXT); DELETE FROM t;"
                       "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');"));
    return c;
}

int countRows(Connection& c) {
    auto s = c.prepare("SELECT COUNT(*) FROM t");
    EXPECT_EQ(s.step(), Step::Row);
    return int(s.columnInt(0));
}

}  // namespace

TEST(SqlLayer, ALockedDatabaseIsAnErrorNeverAShortResult) {
    Connection reader = filled();
    Connection holder;
    ASSERT_TRUE(holder.open(dbPath(), OpenMode::ReadWrite));
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));

    auto s = reader.prepare("SELECT n FROM t");
    ASSERT_TRUE(s);
    int rows = 0;
    EXPECT_FALSE(s.forEachRow([&](auto&) { ++rows; }));
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(s.busy()) << s.errorMessage();
    EXPECT_EQ(s.errorCode(), store::sql::kBusy);
    s.reset();

    // Writers wait for the lock too, and give up with the same error.
    Transaction tx(reader);
    EXPECT_FALSE(tx);
    EXPECT_TRUE(reader.busy()) << reader.errorMessage();

    ASSERT_TRUE(holder.exec("COMMIT"));
    EXPECT_TRUE(s.forEachRow([&](auto&) { ++rows; }));
    EXPECT_EQ(rows, 3);
}

TEST(SqlLayer, TransactionRollsBackUnlessCommitted) {
    Connection c = filled();
    {
        Transaction tx(c);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(c.exec("DELETE FROM t"));
        EXPECT_EQ(countRows(c), 0);
    }
    EXPECT_EQ(countRows(c), 3);
    {
        Transaction tx(c, Transaction::Kind::Deferred);
        ASSERT_TRUE(c.exec("DELETE FROM t WHERE n = 1"));
        ASSERT_TRUE(tx.commit());
        EXPECT_FALSE(tx.commit());  // once only
    }
    EXPECT_EQ(countRows(c), 2);
}

TEST(SqlLayer, AFailedBindStopsTheStatement) {
    Connection c = filled();
    auto ins = c.prepare("INSERT INTO t VALUES (?, ?)");
    ASSERT_TRUE(ins);
    EXPECT_TRUE(ins.bindInt(1, 7));
    EXPECT_FALSE(ins.bindText(3, "no such parameter"));
    EXPECT_EQ(ins.step(), Step::Error);
    EXPECT_FALSE(ins.errorMessage().empty());
    EXPECT_EQ(countRows(c), 3);
    // Cleared bindings start afresh.
    ins.clearBindings();
    ins.reset();
    EXPECT_TRUE(ins.bindInt(1, 7));
    EXPECT_TRUE(ins.run());
    EXPECT_EQ(countRows(c), 4);

    EXPECT_FALSE(c.prepare("SELECT nothing FROM nowhere"));
    EXPECT_FALSE(c.errorMessage().empty());
    EXPECT_FALSE(c.exec("INSERT INTO nowhere VALUES (1)"));
}

TEST(SqlLayer, ColumnsReadAsTheirTypes) {
    Connection c = filled();
    auto s = c.prepare("SELECT ?, ?, ?, ?, ?, ?");
    ASSERT_TRUE(s);
    const std::uint8_t bytes[] = {0, 1, 2, 255};
    s.bindInt(1, INT64_MIN);
    s.bindDouble(2, 1.5e9 + 0.25);
    s.bindText(3, std::string_view("a\0b", 3));
    s.bindBlob(4, bytes);
    s.bindNull(5);
    s.bindText(6, "");
    ASSERT_EQ(s.step(), Step::Row);
    EXPECT_EQ(s.columnCount(), 6);
    EXPECT_EQ(s.columnType(0), ColumnType::Integer);
    EXPECT_EQ(s.columnInt(0), INT64_MIN);
    EXPECT_EQ(s.columnType(1), ColumnType::Real);
    EXPECT_EQ(s.columnDouble(1), 1.5e9 + 0.25);
    EXPECT_EQ(s.columnText(1), "1500000000.25");  // numbers as SQLite writes them
    EXPECT_EQ(s.columnType(2), ColumnType::Text);
    EXPECT_EQ(s.columnText(2), std::string_view("a\0b", 3));
    EXPECT_EQ(s.columnType(3), ColumnType::Blob);
    auto blob = s.columnBlob(3);
    EXPECT_EQ(std::vector<std::uint8_t>(blob.begin(), blob.end()), std::vector<std::uint8_t>(bytes, bytes + 4));
    EXPECT_TRUE(s.isNull(4));
    EXPECT_EQ(s.columnText(4), "");
    EXPECT_EQ(s.columnType(5), ColumnType::Text);  // an empty text is not NULL
    EXPECT_EQ(s.step(), Step::Done);
}

TEST(SqlLayer, CachedStatementsAreResetWhenTheirUseEnds) {
    Connection c = filled();
    store::sql::StatementCache cache;
    {
        auto h = cache.get(c, "SELECT n FROM t ORDER BY n");
        ASSERT_TRUE(h);
        ASSERT_EQ(h->step(), Step::Row);  // a read left half-way holds the file's shared lock
        // The same text while the first is in use is a statement of its own.
        auto again = cache.get(c, "SELECT n FROM t ORDER BY n");
        ASSERT_TRUE(again);
        EXPECT_NE(&*again, &*h);
        ASSERT_EQ(again->step(), Step::Row);
        EXPECT_EQ(again->columnInt(0), 1);
    }
    // Released, so another connection may take the write lock at once.
    Connection writer;
    ASSERT_TRUE(writer.open(dbPath(), OpenMode::ReadWrite, false, 0));
    EXPECT_TRUE(writer.exec("BEGIN EXCLUSIVE")) << writer.errorMessage();
    writer.exec("ROLLBACK");
    auto h = cache.get(c, "SELECT n FROM t ORDER BY n");
    ASSERT_EQ(h->step(), Step::Row);
    EXPECT_EQ(h->columnInt(0), 1);  // from the start again
}

TEST(SqlLayer, FunctionsSeeTheirArguments) {
    Connection c = filled();
    ASSERT_TRUE(c.defineFunction("twice", 1, [](const store::sql::FunctionArgs& a) -> store::sql::SqlValue {
        if (a.type(0) == ColumnType::Text) return std::string(a.text(0)) + std::string(a.text(0));
        if (a.type(0) == ColumnType::Integer) return a.integer(0) * 2;
        return {};
    }));
    auto s = c.prepare("SELECT twice('ab'), twice(21), twice(NULL)");
    ASSERT_EQ(s.step(), Step::Row);
    EXPECT_EQ(s.columnText(0), "abab");
    EXPECT_EQ(s.columnInt(1), 42);
    EXPECT_TRUE(s.isNull(2));
}

// Stores hold secrets (a password's verifier, the vault's index, session tokens), so every file of
// one is its owner's alone whatever the umask, its journals included, and a store an earlier run
// left readable by others is narrowed, journals and all, when it is opened for writing.
TEST(SqlLayer, AStoreAndItsJournalsAreTheOwnersAlone) {
    const mode_t umaskBefore = ::umask(022);
    auto mode = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    };
    const std::string path = dbPath();
    struct Case {
        const char* name;
        const char* setUp;  // run on the store, left open
        std::vector<const char*> files;
        bool leftWide;  // an earlier run made it 0644; it is opened again to write
    } cases[] = {
        {"new, write-ahead log", "PRAGMA journal_mode=WAL; CREATE TABLE t (n); INSERT INTO t VALUES (1);", {"", "-wal", "-shm"}, false},
        {"new, rollback journal mid-transaction", "CREATE TABLE t (n); BEGIN; INSERT INTO t VALUES (1);", {"", "-journal"}, false},
        {"left 0644 with its log", "PRAGMA journal_mode=WAL; CREATE TABLE t (n); INSERT INTO t VALUES (1);", {"", "-wal", "-shm"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
        Connection first;
        ASSERT_TRUE(first.open(path, OpenMode::Create)) << first.errorMessage();
        ASSERT_TRUE(first.exec(c.setUp)) << first.errorMessage();
        Connection again;
        if (c.leftWide) {
            for (const char* f : c.files) ASSERT_EQ(::chmod((path + f).c_str(), 0644), 0) << f;
            ASSERT_TRUE(again.open(path, OpenMode::ReadWrite)) << again.errorMessage();
        }
        for (const char* f : c.files) EXPECT_EQ(mode(path + f), 0600u) << f;
    }
    ::umask(umaskBefore);
}

// A writer that changes a store through SQLite alone is killed before each change SQLite makes to
// the disk: the first kill leaves the old value, and once a kill leaves the new one every later
// kill does too (a kill never undoes a commit that got through), in a write-ahead log as in a
// rollback journal.
TEST(SqlLayer, AKillBeforeEachOfSQLitesOwnFileOperationsLeavesTheOldValueOrTheNew) {
    const std::string home = fnd::Sandbox::root();
    for (const char* journalMode : {"WAL", "DELETE"}) {
        SCOPED_TRACE(journalMode);
        const std::string base = fnd::Sandbox::makeTemporaryRoot("sql-kill-base");
        fnd::Sandbox::setRoot(base);
        {
            Connection c;
            ASSERT_TRUE(c.open(dbPath(), OpenMode::Create)) << c.errorMessage();
            ASSERT_TRUE(c.exec(std::string("PRAGMA journal_mode=") + journalMode + "; CREATE TABLE t (n INTEGER);"
                               "INSERT INTO t VALUES (1);")) << c.errorMessage();
        }
        std::map<int, std::int64_t> valueAfterKill;  // 0: the run that finished
        const int operations = kill_test::killAtEveryFileOperation(
            base, [] {},
            [] {
                Connection c;
                if (!c.open(dbPath(), OpenMode::ReadWrite)) return;
                Transaction tx(c);
                if (c.exec("UPDATE t SET n = 2")) tx.commit();
            },
            [&](int killedAt) {
                Connection c;
                ASSERT_TRUE(c.open(dbPath(), OpenMode::ReadWrite)) << c.errorMessage();
                auto check = c.prepare("PRAGMA integrity_check");
                ASSERT_EQ(check.step(), Step::Row);
                EXPECT_EQ(check.columnText(0), "ok");
                auto s = c.prepare("SELECT n FROM t");
                ASSERT_EQ(s.step(), Step::Row);
                valueAfterKill[killedAt] = s.columnInt(0);
            });
        ASSERT_GT(operations, 0) << "SQLite's writes were never kill points";
        EXPECT_EQ(valueAfterKill[1], 1);
        EXPECT_EQ(valueAfterKill[0], 2);
        std::int64_t before = 1;
        for (int n = 1; n <= operations; ++n) {
            EXPECT_GE(valueAfterKill[n], before) << "killed before file operation " << n;
            before = valueAfterKill[n];
        }
        std::filesystem::remove_all(base);
    }
    fnd::Sandbox::setRoot(home);
}
