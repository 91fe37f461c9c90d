#pragma once
// The one SQLite layer of the project: a connection, prepared statements with checked binds and
// typed column reads, and a transaction that rolls back unless committed. A step tells a row, the
// end of the rows and a failure apart, so a locked database (SQLITE_BUSY once the busy timeout has
// run out) is an error and never a shorter result.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace store::sql {

// The outcome of one step of a statement.
enum class Step { Row, Done, Error };

// Storage classes of a column value, as SQLite reports them.
enum class ColumnType { Integer, Real, Text, Blob, Null };

enum class OpenMode {
    ReadOnly,
    ReadWrite,  // the file must exist
    Create,     // read-write, created when missing
    // Read as the file is on disk, taking no lock and making no -wal or -shm beside it: only for a
    // file that nobody writes and whose write-ahead log holds nothing (what the log holds is not read).
    Immutable,
};

// Result codes callers test for; anything else is a plain failure.
inline constexpr int kError = 1;           // SQLITE_ERROR: among others, a table the file lacks
inline constexpr int kBusy = 5;            // SQLITE_BUSY
inline constexpr int kLocked = 6;          // SQLITE_LOCKED
inline constexpr int kIoError = 10;        // SQLITE_IOERR
inline constexpr int kCorrupt = 11;        // SQLITE_CORRUPT
inline constexpr int kFull = 13;           // SQLITE_FULL
inline constexpr int kCantOpen = 14;       // SQLITE_CANTOPEN
inline constexpr int kNotADatabase = 26;   // SQLITE_NOTADB

// Whether a result code says the file itself is damaged: SQLite found it corrupt, or no database at
// all. Any other failure (an I/O error, a lock held elsewhere, no memory, a full disk, a file that
// cannot be opened now) says nothing of what the file holds, and a later try may read it whole.
inline constexpr bool meansDamage(int code) { return code == kCorrupt || code == kNotADatabase; }

inline constexpr int kDefaultBusyTimeoutMs = 5000;

class Connection;

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when preparing failed (the connection holds the reason).
    bool valid() const { return stmt_ != nullptr; }
    explicit operator bool() const { return valid(); }

    // Binds are 1-based. A failed bind (index out of range, text too long) returns false and also
    // makes the next step() fail, so an unchecked bind never runs a statement with a missing value.
    bool bindNull(int index);
    bool bindInt(int index, std::int64_t value);
    bool bindDouble(int index, double value);
    bool bindText(int index, std::string_view text);
    bool bindBlob(int index, std::span<const std::uint8_t> bytes);
    // The same without a copy: the bytes must stay as they are until the statement is reset or
    // the value bound again.
    bool bindTextInPlace(int index, std::string_view text);
    bool bindBlobInPlace(int index, std::span<const std::uint8_t> bytes);

    Step step();
    // Runs a statement that returns no rows (or whose rows do not matter) to its end.
    bool run();
    // Steps through every row, calling onRow for each; false on a failure, even after some rows.
    bool forEachRow(const std::function<void(Statement&)>& onRow);
    // Ready to run again with the same bindings.
    void reset();
    void clearBindings();

    // Column reads for the current row; 0-based. Text and blobs stay valid until the next step,
    // reset or read of the same column as another type.
    int columnCount() const;
    const char* columnName(int column) const;
    ColumnType columnType(int column) const;
    bool isNull(int column) const { return columnType(column) == ColumnType::Null; }
    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    // Any value as text (numbers in SQLite's own text form); empty for NULL.
    std::string_view columnText(int column) const;
    std::span<const std::uint8_t> columnBlob(int column) const;

    // The last failure of a bind or step of this statement; 0 and empty when none.
    const std::string& errorMessage() const { return errorMessage_; }
    int errorCode() const { return errorCode_; }
    bool busy() const { return errorCode_ == kBusy || errorCode_ == kLocked; }
    // The disk had no room for what SQLite had to write (a page, its log, the index of its log).
    bool outOfSpace() const { return errorCode_ == kFull || systemErrno_ == ENOSPC; }

private:
    friend class Connection;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    bool checkBind(int rc);
    void noteFailure(int rc);

    sqlite3_stmt* stmt_ = nullptr;
    bool bindFailed_ = false;
    int errorCode_ = 0;
    int systemErrno_ = 0;  // the system's error number of the failing call, when a call failed
    std::string errorMessage_;
};

// A scalar SQL function's arguments and result.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
class FunctionArgs {
public:
    int count() const { return count_; }
    ColumnType type(int i) const;
    std::int64_t integer(int i) const;
    std::string_view text(int i) const;

private:
    friend struct FunctionThunk;
    FunctionArgs(int count, sqlite3_value** values) : count_(count), values_(values) {}
    int count_;
    sqlite3_value** values_;
};
using ScalarFunction = std::function<SqlValue(const FunctionArgs&)>;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file with a busy timeout and extended result codes. `shared` opens the connection
    // in serialised mode so that several threads may use it; otherwise one thread at a time.
    // False with the reason in errorMessage() (the connection stays closed).
    bool open(const std::string& path, OpenMode mode, bool shared = false, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // How long a statement waits for another connection's lock before it fails with kBusy.
    void setBusyTimeout(int milliseconds);

    // Fixed statement text (one or several statements, no parameters).
    bool exec(std::string_view sql);
    // A one-off statement; check valid().
    Statement prepare(std::string_view sql, bool persistent = false);
    bool defineFunction(const std::string& name, int argumentCount, ScalarFunction function);

    // The last failure of open, exec, prepare or defineFunction on this connection.
    const std::string& errorMessage() const { return errorMessage_; }
    // Its primary result code (kBusy, kLocked, ...); 0 when none.
    int errorCode() const { return errorCode_; }
    bool busy() const { return errorCode_ == kBusy || errorCode_ == kLocked; }
    bool outOfSpace() const { return errorCode_ == kFull || systemErrno_ == ENOSPC; }
    std::int64_t changes() const;
    // The row id of the last row this connection inserted.
    std::int64_t lastInsertRowId() const;
    // True when the file could only be opened for reading (it refuses writes although the
    // connection asked for them).
    bool isReadOnly() const;
    // True between a BEGIN and its COMMIT or ROLLBACK.
    bool inTransaction() const;

private:
    friend class Transaction;
    bool noteFailure(int rc);

    sqlite3* db_ = nullptr;
    int errorCode_ = 0;
    int systemErrno_ = 0;
    std::string errorMessage_;
};

// BEGIN on construction; ROLLBACK on destruction unless commit() succeeded.
class Transaction {
public:
    enum class Kind { Deferred, Immediate, Exclusive };
    explicit Transaction(Connection& connection, Kind kind = Kind::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when BEGIN failed (for example the database stayed locked); nothing is then open.
    bool active() const { return active_; }
    explicit operator bool() const { return active_; }
    // False when COMMIT failed; the transaction is then rolled back.
    bool commit();
    void rollback();

private:
    Connection& connection_;
    bool active_ = false;
};

// Prepared statements kept by their text. get() hands one out reset, with no bindings; it is
// reset again when the handle goes out of scope, so no finished read keeps a snapshot open.
class StatementCache {
    struct Entry {
        Statement statement;
        bool inUse = false;
    };

public:
    class Handle {
    public:
        Handle() = default;
        ~Handle();
        Handle(Handle&& other) noexcept;
        Handle& operator=(Handle&&) = delete;
        Handle(const Handle&) = delete;
        explicit operator bool() const { return entry_ != nullptr; }
        Statement& operator*() const;
        Statement* operator->() const;

    private:
        friend class StatementCache;
        Handle(Entry* entry, bool owned) : entry_(entry), owned_(owned) {}
        Entry* entry_ = nullptr;
        bool owned_ = false;  // prepared apart because the cached one was in use
    };

    explicit StatementCache(std::size_t limit = 128) : limit_(limit) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // An empty handle when preparing fails (the connection holds the reason).
    Handle get(Connection& connection, const std::string& sql);
    void clear();

private:
    std::size_t limit_;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace store::sql
