#include "Store/Sql.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"
#include "Foundation/OwnerOnly.h"

namespace store::sql {

static_assert(kError == SQLITE_ERROR && kBusy == SQLITE_BUSY && kLocked == SQLITE_LOCKED && kIoError == SQLITE_IOERR &&
              kCorrupt == SQLITE_CORRUPT && kFull == SQLITE_FULL && kCantOpen == SQLITE_CANTOPEN && kNotADatabase == SQLITE_NOTADB);

// ---- Statement ----

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      bindFailed_(other.bindFailed_),
      errorCode_(other.errorCode_),
      systemErrno_(other.systemErrno_),
      errorMessage_(std::move(other.errorMessage_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        bindFailed_ = other.bindFailed_;
        errorCode_ = other.errorCode_;
        systemErrno_ = other.systemErrno_;
        errorMessage_ = std::move(other.errorMessage_);
    }
    return *this;
}

void Statement::noteFailure(int rc) {
    errorCode_ = rc & 0xff;
    sqlite3* db = stmt_ ? sqlite3_db_handle(stmt_) : nullptr;
    systemErrno_ = db ? sqlite3_system_errno(db) : 0;
    errorMessage_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool Statement::checkBind(int rc) {
    if (rc == SQLITE_OK) return true;
    bindFailed_ = true;
    noteFailure(rc);
    return false;
}

bool Statement::bindNull(int index) { return checkBind(stmt_ ? sqlite3_bind_null(stmt_, index) : SQLITE_MISUSE); }

bool Statement::bindInt(int index, std::int64_t value) {
    return checkBind(stmt_ ? sqlite3_bind_int64(stmt_, index, value) : SQLITE_MISUSE);
}

bool Statement::bindDouble(int index, double value) {
    return checkBind(stmt_ ? sqlite3_bind_double(stmt_, index, value) : SQLITE_MISUSE);
}

bool Statement::bindText(int index, std::string_view text) {
    // A view of an empty text may have no pointer, which SQLite would take for NULL.
    const char* p = text.data() ? text.data() : "";
    return checkBind(stmt_ ? sqlite3_bind_text64(stmt_, index, p, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) : SQLITE_MISUSE);
}

bool Statement::bindTextInPlace(int index, std::string_view text) {
    const char* p = text.data() ? text.data() : "";
    return checkBind(stmt_ ? sqlite3_bind_text64(stmt_, index, p, text.size(), SQLITE_STATIC, SQLITE_UTF8) : SQLITE_MISUSE);
}

bool Statement::bindBlobInPlace(int index, std::span<const std::uint8_t> bytes) {
    return checkBind(stmt_ ? sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC) : SQLITE_MISUSE);
}

bool Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    // An empty span without a pointer binds NULL, as the stores always stored empty data.
    return checkBind(stmt_ ? sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) : SQLITE_MISUSE);
}

Step Statement::step() {
    if (!stmt_) {
        errorCode_ = SQLITE_MISUSE;
        systemErrno_ = 0;
        errorMessage_ = "no statement";
        return Step::Error;
    }
    if (bindFailed_) return Step::Error;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    noteFailure(rc);
    return Step::Error;
}

bool Statement::run() {
    Step s;
    while ((s = step()) == Step::Row) {
    }
    return s == Step::Done;
}

bool Statement::forEachRow(const std::function<void(Statement&)>& onRow) {
    Step s;
    while ((s = step()) == Step::Row) onRow(*this);
    return s == Step::Done;
}

void Statement::reset() {
    if (stmt_) sqlite3_reset(stmt_);
}

void Statement::clearBindings() {
    if (stmt_) sqlite3_clear_bindings(stmt_);
    bindFailed_ = false;
    errorCode_ = 0;
    systemErrno_ = 0;
    errorMessage_.clear();
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

const char* Statement::columnName(int column) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return n ? n : "";
}

ColumnType Statement::columnType(int column) const {
    switch (stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL) {
        case SQLITE_INTEGER: return ColumnType::Integer;
        case SQLITE_FLOAT: return ColumnType::Real;
        case SQLITE_TEXT: return ColumnType::Text;
        case SQLITE_BLOB: return ColumnType::Blob;
        default: return ColumnType::Null;
    }
}

std::int64_t Statement::columnInt(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

double Statement::columnDouble(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0; }

std::string_view Statement::columnText(int column) const {
    if (!stmt_) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p) return {};
    return {p, std::size_t(sqlite3_column_bytes(stmt_, column))};
}

std::span<const std::uint8_t> Statement::columnBlob(int column) const {
    if (!stmt_) return {};
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    if (!p) return {};
    return {p, std::size_t(sqlite3_column_bytes(stmt_, column))};
}

// ---- functions ----

ColumnType FunctionArgs::type(int i) const {
    switch (i >= 0 && i < count_ ? sqlite3_value_type(values_[i]) : SQLITE_NULL) {
        case SQLITE_INTEGER: return ColumnType::Integer;
        case SQLITE_FLOAT: return ColumnType::Real;
        case SQLITE_TEXT: return ColumnType::Text;
        case SQLITE_BLOB: return ColumnType::Blob;
        default: return ColumnType::Null;
    }
}

std::int64_t FunctionArgs::integer(int i) const { return i >= 0 && i < count_ ? sqlite3_value_int64(values_[i]) : 0; }

std::string_view FunctionArgs::text(int i) const {
    if (i < 0 || i >= count_) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(values_[i]));
    if (!p) return {};
    return {p, std::size_t(sqlite3_value_bytes(values_[i]))};
}

struct FunctionThunk {
    ScalarFunction function;

    static void call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        auto* self = static_cast<FunctionThunk*>(sqlite3_user_data(ctx));
        SqlValue v = self->function(FunctionArgs(argc, argv));
        if (auto* i = std::get_if<std::int64_t>(&v)) sqlite3_result_int64(ctx, *i);
        else if (auto* d = std::get_if<double>(&v)) sqlite3_result_double(ctx, *d);
        else if (auto* s = std::get_if<std::string>(&v)) sqlite3_result_text64(ctx, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else sqlite3_result_null(ctx);
    }

    static void destroy(void* p) { delete static_cast<FunctionThunk*>(p); }
};

// ---- Connection ----

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      errorCode_(other.errorCode_),
      systemErrno_(other.systemErrno_),
      errorMessage_(std::move(other.errorMessage_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        errorCode_ = other.errorCode_;
        systemErrno_ = other.systemErrno_;
        errorMessage_ = std::move(other.errorMessage_);
    }
    return *this;
}

bool Connection::noteFailure(int rc) {
    errorCode_ = rc & 0xff;
    systemErrno_ = db_ ? sqlite3_system_errno(db_) : 0;
    errorMessage_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return false;
}

namespace {
// Most changes a store makes to the disk are SQLite's own: its journal and log writes, syncs,
// truncations, and the journals it creates and removes. Kill tests stop a writer before each change
// to the disk (fnd::crashPoint), so every connection opens on the default VFS wrapped to pass that
// step before each of these. Scratch files, which SQLite unlinks as it opens them, are left out: a kill
// leaves nothing of them behind.
struct SteppedFile {
    sqlite3_file base;
    sqlite3_file* real;  // the wrapped VFS's file, right after this one
    bool stepped;
};

sqlite3_vfs* g_wrappedVfs = nullptr;

template <auto method, bool changesDisk, typename R, typename... A>
R forward(sqlite3_file* file, A... args) {
    auto* f = reinterpret_cast<SteppedFile*>(file);
    if (changesDisk && f->stepped) fnd::crashPoint(fnd::kFileOperationStep);
    return (f->real->pMethods->*method)(f->real, args...);
}

// The methods the wrapped file has, as SQLite asks a file of a lower version only for its own.
constexpr sqlite3_io_methods steppedMethods(int version) {
    using M = sqlite3_io_methods;
    return {version,
            forward<&M::xClose, false>,
            forward<&M::xRead, false>,
            forward<&M::xWrite, true>,
            forward<&M::xTruncate, true>,
            forward<&M::xSync, true>,
            forward<&M::xFileSize, false>,
            forward<&M::xLock, false>,
            forward<&M::xUnlock, false>,
            forward<&M::xCheckReservedLock, false>,
            forward<&M::xFileControl, false>,
            forward<&M::xSectorSize, false>,
            forward<&M::xDeviceCharacteristics, false>,
            forward<&M::xShmMap, false>,
            forward<&M::xShmLock, false>,
            forward<&M::xShmBarrier, false>,
            forward<&M::xShmUnmap, false>,
            forward<&M::xFetch, false>,
            forward<&M::xUnfetch, false>};
}
constexpr sqlite3_io_methods kSteppedMethods[] = {steppedMethods(1), steppedMethods(2), steppedMethods(3)};

int openStepped(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<SteppedFile*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->real->pMethods = nullptr;
    f->stepped = name && !(flags & SQLITE_OPEN_DELETEONCLOSE);
    // Opening changes the disk only when it makes the file.
    int exists = 0;
    if (f->stepped && (flags & SQLITE_OPEN_CREATE) &&
        (g_wrappedVfs->xAccess(g_wrappedVfs, name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || !exists))
        fnd::crashPoint(fnd::kFileOperationStep);
    const int rc = g_wrappedVfs->xOpen(g_wrappedVfs, name, f->real, flags, outFlags);
    // SQLite closes a file whose open failed only when it has methods, and so does the wrapped VFS.
    file->pMethods = f->real->pMethods ? &kSteppedMethods[std::clamp(f->real->pMethods->iVersion, 1, 3) - 1] : nullptr;
    return rc;
}

int deleteStepped(sqlite3_vfs*, const char* name, int syncDirectory) {
    fnd::crashPoint(fnd::kFileOperationStep);
    return g_wrappedVfs->xDelete(g_wrappedVfs, name, syncDirectory);
}

// The name of the stepped VFS, registered on first use.
const char* steppedVfs() {
    static const char* name = [] {
        g_wrappedVfs = sqlite3_vfs_find(nullptr);
        if (!g_wrappedVfs) return static_cast<const char*>(nullptr);
        // A copy keeps what the wrapped VFS's own functions read from the VFS they are given
        // (its path length, its data); only opening and removing a file pass the step first.
        static sqlite3_vfs vfs = *g_wrappedVfs;
        vfs.zName = "stepped";
        vfs.szOsFile = int(sizeof(SteppedFile)) + g_wrappedVfs->szOsFile;
        vfs.xOpen = openStepped;
        vfs.xDelete = deleteStepped;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
}

// Stores hold the user's data and some of it is secret (a verifier of a password, the vault's index,
// session tokens), so a store is its owner's alone. SQLite makes a store's -wal, -shm and -journal
// files with the mode of the store itself: a new store is made 0600 before SQLite first opens it,
// and one an earlier run left wider is narrowed with the journals it has.
//
// A journal its owner cannot write makes SQLite take the whole store for read-only, and every save
// then fails although the store itself can be written. An earlier build's look at a store it could
// not write left its -shm and -wal so (made with the store's mode of that moment, 0400), and they
// outlive the store's own rights coming back. Each such journal of the app's owner gets its owner's
// reading and writing back, as it is: what a -wal holds is the store's, never thrown away, and a
// -shm may be in use by another connection at this moment, so neither is removed. One of another
// owner is left as it is (the store cannot be written then).
void keepOwnerOnly(const std::string& path, OpenMode mode) {
    if (mode == OpenMode::ReadOnly || mode == OpenMode::Immutable || path.empty() || path == ":memory:" ||
        path.rfind("file:", 0) == 0)
        return;
    if (mode == OpenMode::Create && ::access(path.c_str(), F_OK) != 0) {
        fnd::crashPoint(fnd::kFileOperationStep);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, fnd::kOwnerOnlyFileMode);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fnd::makeOwnerOnly(path + suffix);
    if (!fnd::FileManager::isWritable(path)) return;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const int fd = ::open((path + suffix).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0600) != 0600) {
            // The descriptor only names the file; its name under /proc is that very file.
            char name[40];
            std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
            ::chmod(name, (st.st_mode & 0700) | 0600);
        }
        ::close(fd);
    }
}

// A file's name as a URI, for what only a URI's query can ask of SQLite. Every byte that a URI
// gives a meaning is escaped, so any name leads to its own file.
std::string fileUri(const std::string& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // "file:" and a name beginning with "//" would read as a host; an absolute name gets an empty one.
    std::string uri = path.rfind('/', 0) == 0 ? "file://" : "file:";
    for (const unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri + "?" + query;
}
}  // namespace

bool Connection::open(const std::string& path, OpenMode mode, bool shared, int busyTimeoutMs) {
    close();
    keepOwnerOnly(path, mode);
    int flags = mode == OpenMode::ReadOnly    ? SQLITE_OPEN_READONLY
                : mode == OpenMode::ReadWrite ? SQLITE_OPEN_READWRITE
                : mode == OpenMode::Create    ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                              : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    flags |= shared ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    const std::string name = mode == OpenMode::Immutable ? fileUri(path, "immutable=1") : path;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, steppedVfs());
    if (rc != SQLITE_OK) {
        errorCode_ = rc & 0xff;
        systemErrno_ = db ? sqlite3_system_errno(db) : 0;
        errorMessage_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    errorCode_ = 0;
    systemErrno_ = 0;
    errorMessage_.clear();
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    return true;
}

void Connection::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Connection::setBusyTimeout(int milliseconds) {
    if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

bool Connection::exec(std::string_view sql) {
    if (!db_) return noteFailure(SQLITE_MISUSE);
    int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || noteFailure(rc);
}

Statement Connection::prepare(std::string_view sql, bool persistent) {
    if (!db_) {
        noteFailure(SQLITE_MISUSE);
        return {};
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), int(sql.size()), persistent ? SQLITE_PREPARE_PERSISTENT : 0, &s, nullptr);
    if (rc != SQLITE_OK || !s) {
        sqlite3_finalize(s);
        // Text without a statement (only blanks or a comment) prepares to nothing.
        noteFailure(rc != SQLITE_OK ? rc : SQLITE_MISUSE);
        return {};
    }
    return Statement(s);
}

bool Connection::defineFunction(const std::string& name, int argumentCount, ScalarFunction function) {
    if (!db_) return noteFailure(SQLITE_MISUSE);
    auto* thunk = new FunctionThunk{std::move(function)};
    // SQLite calls destroy when the function is replaced or the connection closes, and also when
    // the definition fails.
    int rc = sqlite3_create_function_v2(db_, name.c_str(), argumentCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC, thunk,
                                        &FunctionThunk::call, nullptr, nullptr, &FunctionThunk::destroy);
    return rc == SQLITE_OK || noteFailure(rc);
}

std::int64_t Connection::changes() const { return db_ ? sqlite3_changes64(db_) : 0; }

std::int64_t Connection::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
bool Connection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

bool Connection::isReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

// ---- Transaction ----

Transaction::Transaction(Connection& connection, Kind kind) : connection_(connection) {
    const char* begin = kind == Kind::Deferred ? "BEGIN DEFERRED" : kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE";
    active_ = connection_.exec(begin);
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
    if (!active_) return false;
    if (connection_.exec("COMMIT")) {
        active_ = false;
        return true;
    }
    rollback();
    return false;
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    // Keep the reason of the failure that led here rather than the rollback's own result.
    int code = connection_.errorCode_, systemErrno = connection_.systemErrno_;
    std::string message = connection_.errorMessage_;
    connection_.exec("ROLLBACK");
    connection_.errorCode_ = code;
    connection_.systemErrno_ = systemErrno;
    connection_.errorMessage_ = std::move(message);
}

// ---- StatementCache ----

StatementCache::Handle::~Handle() {
    if (!entry_) return;
    entry_->statement.reset();
    if (owned_) delete entry_;
    else entry_->inUse = false;
}

StatementCache::Handle::Handle(Handle&& other) noexcept
    : entry_(std::exchange(other.entry_, nullptr)), owned_(other.owned_) {}

Statement& StatementCache::Handle::operator*() const { return entry_->statement; }
Statement* StatementCache::Handle::operator->() const { return &entry_->statement; }

StatementCache::~StatementCache() = default;

StatementCache::Handle StatementCache::get(Connection& connection, const std::string& sql) {
    auto it = entries_.find(sql);
    if (it != entries_.end() && !it->second->inUse) {
        Entry* e = it->second.get();
        e->statement.reset();
        e->statement.clearBindings();
        e->inUse = true;
        return Handle(e, false);
    }
    Statement s = connection.prepare(sql, true);
    if (!s) return {};
    if (it != entries_.end()) return Handle(new Entry{std::move(s), true}, true);
    if (entries_.size() >= limit_) std::erase_if(entries_, [](const auto& kv) { return !kv.second->inUse; });
    auto e = std::make_unique<Entry>(Entry{std::move(s), true});
    Entry* raw = e.get();
    entries_.emplace(sql, std::move(e));
    return Handle(raw, false);
}

void StatementCache::clear() {
    std::erase_if(entries_, [](const auto& kv) { return !kv.second->inUse; });
}

}  // namespace store::sql
