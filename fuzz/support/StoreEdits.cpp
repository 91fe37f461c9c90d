/*
 * Takes a sound SQLite store as bytes, writes it to disk and damages it step by step as a fuzz
 * input dictates. Most edits are SQL statements run through one lazily opened connection; the rest
 * change the raw file, for which that connection is closed first. Errors from SQLite are ignored
 * throughout, so an edit the store refuses simply has no effect and the next one is tried. The
 * input is consumed front to back, so the same bytes give the same sequence of edits.
 */
#include "fuzz/support/StoreEdits.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Foundation/FileManager.h"

namespace fuzz {

namespace {

// Identifiers cannot be bound as parameters, so they are spliced into the SQL with inner quotes
// doubled: a"b becomes "a""b".
std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// A journal left from an earlier store could be replayed by SQLite into the new file under the
// same name.
void removeJournals(const std::string& path) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fnd::FileManager::removeItem(path + suffix);
}

// One connection over the edits; closed before the file itself is changed.
class Editor {
public:
    explicit Editor(std::string path) : path_(std::move(path)) {}
    ~Editor() { close(); }

    // May be called repeatedly; the next statement reopens the file as it then stands.
    void close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

    void run(const std::string& sql, const std::function<void(sqlite3_stmt*)>& bind = {}) {
        if (!open()) return;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            if (bind) bind(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
        }
        // After a failed prepare the statement is null, which finalize accepts.
        sqlite3_finalize(st);
    }

    std::vector<std::string> tables() {
        return texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", 0);
    }
    std::vector<std::string> columns(const std::string& table) { return texts("PRAGMA table_info(" + quoted(table) + ")", 1); }

private:
    bool open() {
        if (db_) return true;
        // SQLite usually hands back a handle even when opening fails, so it is closed and nulled
        // here. Without the create flag, a missing file stays missing.
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) close();
        return db_ != nullptr;
    }
    std::vector<std::string> texts(const std::string& sql, int column) {
        std::vector<std::string> out;
        if (!open()) return out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                if (const unsigned char* t = sqlite3_column_text(st, column)) out.emplace_back(reinterpret_cast<const char*>(t));
        sqlite3_finalize(st);
        return out;
    }

    std::string path_;
    sqlite3* db_ = nullptr;
};

// Big-endian: seven zero bytes followed by 5 give 5.
std::uint64_t u64(Input& in) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | in.byte();
    return v;
}

// Binds the value the input spells to the first parameter.
void bindValue(sqlite3_stmt* st, Input& in) {
    switch (in.byte() % 5) {
        case 0: sqlite3_bind_null(st, 1); break;
        case 1: sqlite3_bind_int64(st, 1, sqlite3_int64(u64(in))); break;
        case 2: {
            const std::uint64_t bits = u64(in);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            sqlite3_bind_double(st, 1, d);
            break;
        }
        case 3: {
            const std::string_view t = in.bytes(in.byte());
            // The transient flag makes SQLite copy the text, so it need not outlive this call.
            sqlite3_bind_text(st, 1, t.data(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string_view b = in.bytes(in.byte());
            sqlite3_bind_blob(st, 1, b.data(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

void changeFile(const std::string& path, Input& in, bool cut) {
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes || bytes->empty()) return;
    // Steps of four let two bytes reach offsets up to 262140. In an 8192-byte file, 3000 gives
    // 12000 and wraps to 3808. The offset is always below the size, so a cut always shortens the
    // file, to nothing at 0.
    const std::size_t at = (std::size_t(in.u16()) * 4) % bytes->size();
    if (cut) {
        bytes->resize(at);
    } else {
        const std::string_view with = in.bytes(in.byte());
        // Stops at the end of the file, so overwriting never lengthens it.
        for (std::size_t i = 0; i < with.size() && at + i < bytes->size(); ++i) (*bytes)[at + i] = std::uint8_t(with[i]);
    }
    fnd::FileManager::writeFile(path, *bytes, false);
}

}  // namespace

std::string storeFileBytes(const std::string& path) {
    {
        // The inner scope closes the connection before the file is read.
        Editor e(path);
        e.run("PRAGMA journal_mode=DELETE");  // folds a write-ahead log into the file
    }
    auto bytes = fnd::FileManager::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void writeDamagedStore(const std::string& path, const std::string& store, Input& in) {
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
    fnd::FileManager::removeItem(path);
    removeJournals(path);
    fnd::FileManager::writeFile(path, std::string_view(store), false);
    Editor e(path);
    std::vector<std::string> tables = e.tables();
    auto pick = [&](const std::vector<std::string>& names) {
        return names.empty() ? std::string() : names[in.byte() % names.size()];
    };
    for (int edit = 0; edit < 24 && !in.empty(); ++edit) {
        // 0 to 5 are SQL edits, 6 overwrites bytes and 7 cuts the file.
        const int op = in.byte() % 8;
        if (op >= 6) {
            e.close();
            changeFile(path, in, op == 7);
            continue;
        }
        const std::string table = pick(tables);
        if (table.empty()) continue;
        const std::string t = quoted(table);
        // The row byte is an offset, not a rowid. Past the last row the subquery yields NULL,
        // which matches nothing: 5 in a three-row table changes no row.
        auto oneRow = [&] { return " WHERE rowid = (SELECT rowid FROM " + t + " LIMIT 1 OFFSET " + std::to_string(in.byte()) + ")"; };
        switch (op) {
            case 0: {
                const std::string column = pick(e.columns(table));
                if (column.empty()) break;
                // Read before the value, so the input order stays column, row, value.
                const std::string where = oneRow();
                e.run("UPDATE " + t + " SET " + quoted(column) + " = ?" + where, [&](sqlite3_stmt* st) { bindValue(st, in); });
                break;
            }
            case 1: e.run("DELETE FROM " + t + oneRow()); break;
            case 2: e.run("DELETE FROM " + t); break;
            case 3:
                e.run("DROP TABLE " + t);
                // Reread so that later edits do not pick the dropped table.
                tables = e.tables();
                break;
            case 4: {
                const std::string column = pick(e.columns(table));
                if (!column.empty()) e.run("ALTER TABLE " + t + " DROP COLUMN " + quoted(column));
                break;
            }
            default: e.run("INSERT INTO " + t + " SELECT * FROM " + t + oneRow()); break;  // where the keys let a copy in
        }
    }
    e.close();
    removeJournals(path);
}

}  // namespace fuzz
