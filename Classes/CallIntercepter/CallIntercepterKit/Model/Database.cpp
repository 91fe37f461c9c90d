#include "CallIntercepter/CallIntercepterKit/Model/Database.h"

#include <sqlite3.h>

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
    close();
    // The library stays as the process configured it (serialized by default); the connection is
    // opened in full-mutex mode so that it may be shared between threads without touching the
    // other stores of the process.
    std::string path = getDataBaseFilePath();
    std::string folder = fnd::path::deletingLastComponent(path);
    if (!fnd::FileManager::isDirectory(folder)) fnd::FileManager::createDirectory(folder, true);
    if (!fnd::FileManager::fileExists(path)) {
        std::string templ = fnd::Bundle::main().pathForResource("CallIntercepter", "sqlite");
        if (templ.empty() || !fnd::FileManager::copyItem(templ, path)) {
            report("Failed to copy data with error message '" +
                   std::string(templ.empty() ? "The template database is missing." : "The copy failed.") + "'.");
        }
    }
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(handle);
        report("Failed to open database");
        return false;
    }
    sqlite3_busy_timeout(handle, 2000);
    db_ = handle;
    return true;
}

void Database::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Database::isPlainIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

bool Database::bindValue(const fnd::Value& value, sqlite3_stmt* statement, int index) {
    switch (value.type()) {
    case fnd::Value::Type::String: {
        const std::string& s = value.asString();
        return sqlite3_bind_text(statement, index, s.data(), int(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case fnd::Value::Type::Data: {
        const fnd::Data& d = value.asData();
        return sqlite3_bind_blob(statement, index, d.data(), int(d.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case fnd::Value::Type::Real:
        return sqlite3_bind_double(statement, index, value.asDouble()) == SQLITE_OK;
    case fnd::Value::Type::Integer:
    case fnd::Value::Type::Bool:
        return sqlite3_bind_int64(statement, index, value.asInt()) == SQLITE_OK;
    default:
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    }
}

bool Database::runWithValues(const std::string& sql, const fnd::Array& values) {
    sqlite3_stmt* st = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        report("Failed to do sqlite3_prepare_v2");
        sqlite3_finalize(st);
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) bindValue(values[i], st, int(i + 1));
    int rc = sqlite3_step(st);
    bool ok = rc == SQLITE_DONE;
    if (!ok) report(std::string("Error sqlite3_step '") + sqlite3_errmsg(db_) + "'");
    sqlite3_finalize(st);
    return ok;
}

bool Database::writeRow(const char* verb, const std::string& table, const fnd::Dictionary& row) {
    if (!isPlainIdentifier(table) || row.empty()) {
        report("Failed to do sqlite3_prepare_v2");
        return false;
    }
    std::string cols, marks;
    fnd::Array values;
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
    if (!execSql("BEGIN TRANSACTION")) return false;
    bool ok = true;
    for (const auto& r : rows) ok = writeRow(verb, table, r) && ok;
    return execSql(ok ? "COMMIT TRANSACTION" : "ROLLBACK TRANSACTION") && ok;
}

bool Database::insertTable(const std::string& table, const fnd::Dictionary& row) { return writeRow("INSERT", table, row); }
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

std::vector<fnd::Dictionary> Database::query(const std::string& sql, const fnd::Array& values, bool reportPrepare) {
    std::vector<fnd::Dictionary> rows;
    sqlite3_stmt* st = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        if (reportPrepare) report("Failed to do sqlite3_prepare_v2");
        sqlite3_finalize(st);
        return rows;
    }
    for (std::size_t i = 0; i < values.size(); ++i) bindValue(values[i], st, int(i + 1));
    while (sqlite3_step(st) == SQLITE_ROW) {
        fnd::Dictionary row;
        int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            int type = sqlite3_column_type(st, c);
            if (type == SQLITE_NULL) continue;
            const char* name = sqlite3_column_name(st, c);
            if (type == SQLITE_BLOB) {
                auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, c));
                int len = sqlite3_column_bytes(st, c);
                row[name] = fnd::Value(fnd::Data(p, p + len));
            } else {
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                int len = sqlite3_column_bytes(st, c);
                row[name] = fnd::Value(std::string(p ? p : "", std::size_t(len)));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

std::vector<fnd::Dictionary> Database::getArrayResultsWithQuery(const std::string& q, const fnd::Array& values) {
    return query(q, values, false);
}

std::vector<fnd::Dictionary> Database::getArrayResulsWithQuery(const std::string& q, const std::vector<std::string>& arrayKeys,
                                                               const fnd::Dictionary& conditions) {
    fnd::Array values;
    for (const auto& k : arrayKeys) {
        auto it = conditions.find(k);
        values.push_back(it == conditions.end() ? fnd::Value() : it->second);
    }
    return query(q, values, true);
}

fnd::Dictionary Database::getDictionaryResultsWithQuery(const std::string& q) {
    fnd::Dictionary out;
    for (auto& row : query(q, {}, false))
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
    char* err = nullptr;
    int rc = db_ ? sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) : SQLITE_MISUSE;
    if (rc != SQLITE_OK) report(std::string(failurePrefix) + (err ? err : "no connection"));
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

bool Database::execSql(const std::string& sql) { return execFixed(sql, "Error sqlite3_exec : "); }

bool Database::removeDataWithQuery(const std::string& sql) { return execFixed(sql, "Error delete tables: "); }
