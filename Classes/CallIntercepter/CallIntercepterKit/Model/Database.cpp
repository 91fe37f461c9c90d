/*
 * Turns dictionaries into SQL text with a matching array of values, runs it on one SQLite
 * connection and turns result rows back into dictionaries. Inserts, updates and deletes meet in
 * runWithValues, reads in query and fixed text in execFixed. Each of these takes statementLock_,
 * which is recursive so that writeRows can hold it across a whole batch while its rows lock again.
 * SQLite results are kept through noteResult, so a caller that needs the code must read it before
 * the next statement. A successful init comes before any of this.
 */
#include "CallIntercepter/CallIntercepterKit/Model/Database.h"

#include <cstdio>

#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

Database::Database() = default;

Database::~Database() { close(); }

void Database::report(const std::string& text) { std::fprintf(stderr, "Database: %s\n", text.c_str()); }

std::string Database::getDataBaseFilePath() const {
    return fnd::Sandbox::library() + "/CallIntercepter/sql/CallIntercepter.sqlite";
}

bool Database::init() {
    // Closing first lets init be called again; the path is then asked for anew, so a subclass may
    // answer differently each time.
    close();
    // The library stays as the process configured it (serialized by default); the connection is
    // opened in full-mutex mode so that it may be shared between threads without touching the
    // other stores of the process.
    std::string path = getDataBaseFilePath();
    std::string folder = fnd::path::deletingLastComponent(path);
    if (!fnd::FileManager::isDirectory(folder)) fnd::FileManager::createDirectory(folder, true);
    // The template is copied only when no file exists, so stored data is not overwritten. A failed
    // copy is just reported; the open below decides the result.
    if (!fnd::FileManager::fileExists(path)) {
        std::string templ = fnd::Bundle::main().pathForResource("CallIntercepter", "sqlite");
        if (templ.empty() || !fnd::FileManager::copyItem(templ, path)) {
            report("Failed to copy data with error message '" +
                   std::string(templ.empty() ? "The template database is missing." : "The copy failed.") + "'.");
        }
    }
    if (!db_.open(path, store::sql::OpenMode::ReadWrite, true, 2000)) {
        noteResult(db_.errorCode());
        report("Failed to open database");
        return false;
    }
    noteResult(0);
    return true;
}

void Database::close() {
    std::lock_guard g(statementLock_);
    // Statements go before the connection, because SQLite does not fully close a connection that
    // still has unfinalised statements.
    cache_.clear();
    db_.close();
}

// Accepts 1 to 64 ASCII letters, digits and underscores, with no digit first: "Count2" passes,
// "2Count" and "a b" fail. An SQL keyword such as "order" passes and is left for the prepare to
// reject.
bool Database::isPlainIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

bool Database::bindValue(const fnd::Value& value, store::sql::Statement& statement, int index) {
    switch (value.type()) {
    case fnd::Value::Type::String: return statement.bindText(index, value.asString());
    case fnd::Value::Type::Data: return statement.bindBlob(index, value.asData());
    case fnd::Value::Type::Real: return statement.bindDouble(index, value.asDouble());
    case fnd::Value::Type::Integer:
    case fnd::Value::Type::Bool: return statement.bindInt(index, value.asInt());
    default: return statement.bindNull(index);
    }
}

// The caller holds statementLock_ from before this call until it is done with the handle, since
// the cache may give the same statement to the next caller with equal text.
store::sql::StatementCache::Handle Database::statementWithValues(const std::string& sql, const fnd::Array& values,
                                                                bool reportPrepare) {
    auto st = cache_.get(db_, sql);
    if (!st) {
        // A failure without a code is kept as 1, so that lastErrorCode does not read as success.
        noteResult(db_.errorCode() ? db_.errorCode() : 1);
        if (reportPrepare) report("Failed to do sqlite3_prepare_v2");
        return st;
    }
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
    for (std::size_t i = 0; i < values.size(); ++i) bindValue(values[i], *st, int(i + 1));
    return st;
}

bool Database::runWithValues(const std::string& sql, const fnd::Array& values) {
    std::lock_guard g(statementLock_);
    auto st = statementWithValues(sql, values, true);
    if (!st) return false;
    // Only a statement that finishes without giving a row succeeds, so a SELECT that finds
    // something returns false here.
    bool ok = st->step() == store::sql::Step::Done;
    noteResult(ok ? 0 : st->errorCode());
    if (!ok) report("Error sqlite3_step '" + st->errorMessage() + "'");
    return ok;
}

bool Database::writeRow(const char* verb, const std::string& table, const fnd::Dictionary& row) {
    // A refusal here or in the loop never reaches SQLite, so lastErrorCode keeps the result of the
    // statement before.
    if (!isPlainIdentifier(table) || row.empty()) {
        report("Failed to do sqlite3_prepare_v2");
        return false;
    }
    std::string cols, marks;
    fnd::Array values;
    // One pass fills names, marks and values, which keeps them aligned: keys Name and Number in
    // table T give "INSERT INTO T (Name, Number) VALUES (?, ?)" with two values in that order.
    for (const auto& [k, v] : row) {
        if (!isPlainIdentifier(k)) {
            report("Failed to do sqlite3_prepare_v2");
            return false;
        }
        if (!cols.empty()) {
            cols += ", ";
            marks += ", ";
        }
        cols += k;
        marks += "?";
        values.push_back(v);
    }
    return runWithValues(std::string(verb) + " INTO " + table + " (" + cols + ") VALUES (" + marks + ")", values);
}

bool Database::writeRows(const char* verb, const std::string& table, const std::vector<fnd::Dictionary>& rows) {
    if (table.empty()) return false;
    // Held from begin to commit, so that another thread's statement through this object cannot
    // slip into the batch.
    std::lock_guard g(statementLock_);
    store::sql::Transaction tx(db_, store::sql::Transaction::Kind::Deferred);
    if (!tx) {
        report("Error sqlite3_exec : " + db_.errorMessage());
        return false;
    }
    bool ok = true;
    // writeRow stands left of && so that it runs even after a failure: with the second of three
    // rows bad, all three are tried, each failure is reported and none is kept. An empty batch
    // commits and returns true.
    for (const auto& r : rows) ok = writeRow(verb, table, r) && ok;
    if (!ok) return false;  // the transaction rolls back
    if (tx.commit()) return true;
    report("Error sqlite3_exec : " + db_.errorMessage());
    return false;
}

bool Database::insertTable(const std::string& table, const fnd::Dictionary& row) { return writeRow("INSERT", table, row); }
// On a key conflict SQLite deletes the old row and inserts the new one, so columns missing from
// the dictionary take their defaults instead of keeping their old values.
bool Database::replaceTable(const std::string& table, const fnd::Dictionary& row) {
    return writeRow("INSERT OR REPLACE", table, row);
}
bool Database::insertTable(const std::string& table, const std::vector<fnd::Dictionary>& rows) {
    return writeRows("INSERT", table, rows);
}
bool Database::replaceTable(const std::string& table, const std::vector<fnd::Dictionary>& rows) {
    return writeRows("INSERT OR REPLACE", table, rows);
}

bool Database::updateTable(const std::string& table, const fnd::Dictionary& values, const std::string& condition,
                           const fnd::Array& conditionValues) {
    return updateTable(table, values, {}, condition, conditionValues);
}

bool Database::updateTable(const std::string& table, const fnd::Dictionary& values, const std::string& sets,
                           const std::string& condition, const fnd::Array& conditionValues) {
    // With neither values nor sets there would be nothing after SET.
    if (!isPlainIdentifier(table) || (values.empty() && sets.empty())) {
        report("Failed to do sqlite3_prepare_v2");
        return false;
    }
    std::string assign;
    fnd::Array bound;
    for (const auto& [k, v] : values) {
        if (!isPlainIdentifier(k)) {
            report("Failed to do sqlite3_prepare_v2");
            return false;
        }
        if (!assign.empty()) assign += ", ";
        assign += k + " = ?";
        bound.push_back(v);
    }
    if (!sets.empty()) assign += (assign.empty() ? "" : ", ") + sets;
    std::string sql = "UPDATE " + table + " SET " + assign;
    if (!condition.empty()) sql += " WHERE " + condition;
    // SET placeholders come before those of WHERE, so the values are joined in that order. Values
    // {Read: 1}, sets "Count = Count + 1" and condition "Number = ?" give "SET Read = ?, Count =
    // Count + 1 WHERE Number = ?", bound to 1 and then the number. A "?" inside sets would use up
    // the first condition value.
    bound.insert(bound.end(), conditionValues.begin(), conditionValues.end());
    return runWithValues(sql, bound);
}

bool Database::deleteFromTable(const std::string& table, const std::string& condition, const fnd::Array& conditionValues) {
    if (!isPlainIdentifier(table)) {
        report("Failed to do sqlite3_prepare_v2");
        return false;
    }
    std::string sql = "DELETE FROM " + table;
    if (!condition.empty()) sql += " WHERE " + condition;
    return runWithValues(sql, conditionValues);
}

std::optional<std::vector<fnd::Dictionary>> Database::query(const std::string& sql, const fnd::Array& values,
                                                            bool reportPrepare) {
    std::lock_guard g(statementLock_);
    auto st = statementWithValues(sql, values, reportPrepare);
    if (!st) return std::nullopt;
    std::vector<fnd::Dictionary> rows;
    bool read = st->forEachRow([&rows](store::sql::Statement& s) {
        fnd::Dictionary row;
        for (int c = 0, n = s.columnCount(); c < n; ++c) {
            auto type = s.columnType(c);
            // A NULL column leaves no key, so callers test for a missing key.
            if (type == store::sql::ColumnType::Null) continue;
            if (type == store::sql::ColumnType::Blob) {
                auto b = s.columnBlob(c);
                row[s.columnName(c)] = fnd::Value(fnd::Data(b.begin(), b.end()));
            } else {
                // Numbers come back as strings: an integer stored as 5 is read as "5".
                row[s.columnName(c)] = fnd::Value(std::string(s.columnText(c)));
            }
        }
        rows.push_back(std::move(row));
    });
    noteResult(read ? 0 : st->errorCode());
    // Rows gathered before a failure are dropped, so a partial list is not taken for a complete
    // one. A query that matches nothing returns an empty vector, not nullopt.
    if (!read) {
        report("Error sqlite3_step '" + st->errorMessage() + "'");
        return std::nullopt;
    }
    return rows;
}

// Passing false keeps a failed prepare silent, for instance on a missing table; a failure while
// stepping is still reported.
std::optional<std::vector<fnd::Dictionary>> Database::rowsWithQuery(const std::string& q, const fnd::Array& values) {
    return query(q, values, false);
}

std::vector<fnd::Dictionary> Database::getArrayResultsWithQuery(const std::string& q, const fnd::Array& values) {
    return query(q, values, false).value_or(std::vector<fnd::Dictionary>{});
}

std::vector<fnd::Dictionary> Database::getArrayResulsWithQuery(const std::string& q, const std::vector<std::string>& arrayKeys,
                                                               const fnd::Dictionary& conditions) {
    fnd::Array values;
    for (const auto& k : arrayKeys) {
        auto it = conditions.find(k);
        // A key without a value still takes its place as NULL, so later parameters do not shift:
        // keys a, b with only b given bind NULL and then b.
        values.push_back(it == conditions.end() ? fnd::Value() : it->second);
    }
    return query(q, values, true).value_or(std::vector<fnd::Dictionary>{});
}

fnd::Dictionary Database::getDictionaryResultsWithQuery(const std::string& q) {
    fnd::Dictionary out;
    for (auto& row : query(q, {}, false).value_or(std::vector<fnd::Dictionary>{}))
        for (auto& [k, v] : row) out[k] = std::move(v);
    return out;
}

bool Database::execSql(const std::string& sql, const fnd::Dictionary& bindValues, const std::vector<std::string>& arrayKeys) {
    fnd::Array values;
    for (const auto& k : arrayKeys) {
        auto it = bindValues.find(k);
        values.push_back(it == bindValues.end() ? fnd::Value() : it->second);
    }
    return runWithValues(sql, values);
}

bool Database::execFixed(const std::string& sql, const char* failurePrefix) {
    std::lock_guard g(statementLock_);
    // Without a connection there is no SQLite message to pass on, so a code and a text are
    // supplied here.
    if (!db_.isOpen()) {
        noteResult(1);
        report(std::string(failurePrefix) + "no connection");
        return false;
    }
    const bool ok = db_.exec(sql);
    noteResult(ok ? 0 : db_.errorCode());
    if (!ok) report(failurePrefix + db_.errorMessage());
    return ok;
}

bool Database::execSql(const std::string& sql) { return execFixed(sql, "Error sqlite3_exec : "); }

bool Database::removeDataWithQuery(const std::string& sql) { return execFixed(sql, "Error delete tables: "); }

// IMMEDIATE takes the write lock at once, so a competing writer shows up here and not midway
// through the changes. SQLite refuses a BEGIN inside an open transaction, so calls cannot be
// nested.
bool Database::beginTransaction() { return execSql("BEGIN IMMEDIATE"); }

bool Database::commitTransaction() {
    if (execSql("COMMIT")) return true;
    // A COMMIT that fails as busy leaves the transaction open, which would block the next begin.
    // The rollback bypasses noteResult, so lastErrorCode still tells why the COMMIT failed.
    rollbackTransaction();
    return false;
}

void Database::rollbackTransaction() {
    std::lock_guard g(statementLock_);
    // Only when one is open: after a failed COMMIT SQLite may have rolled back already.
    if (db_.inTransaction()) db_.exec("ROLLBACK");
}
