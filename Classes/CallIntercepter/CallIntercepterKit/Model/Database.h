#pragma once
// Table-and-dictionary access to one SQLite file over the store's SQL layer. Values always travel
// as bound parameters; table and column names, which cannot be bound, must be plain identifiers or
// the statement is refused. Conditions are fixed where-expressions with "?" placeholders and their
// values given apart. Statements are prepared once and kept for the life of the connection.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "Store/Sql.h"

class Database {
public:
    Database();
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Places and opens the database file (copying the bundle template when missing). The
    // connection serialises its own use, so statements may come from any thread.
    bool init();
    void close();
    bool isOpen() const { return db_.isOpen(); }
    // How long a statement waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds) { db_.setBusyTimeout(milliseconds); }

    // Library/CallIntercepter/sql/CallIntercepter.sqlite unless a subclass says otherwise.
    virtual std::string getDataBaseFilePath() const;

    // Rows are dictionaries from column name to value, in the dictionary's key order.
    bool insertTable(const std::string& table, const fnd::Dictionary& row);
    bool replaceTable(const std::string& table, const fnd::Dictionary& row);
    // One transaction around the rows; nothing for a missing table name.
    bool insertTable(const std::string& table, const std::vector<fnd::Dictionary>& rows);
    bool replaceTable(const std::string& table, const std::vector<fnd::Dictionary>& rows);
    bool updateTable(const std::string& table, const fnd::Dictionary& values, const std::string& condition,
                     const fnd::Array& conditionValues = {});
    // As above with a fixed assignment text ("Count = Count + 1") after the dictionary's.
    bool updateTable(const std::string& table, const fnd::Dictionary& values, const std::string& sets,
                     const std::string& condition, const fnd::Array& conditionValues);
    // Every row when the condition is empty.
    bool deleteFromTable(const std::string& table, const std::string& condition = {},
                         const fnd::Array& conditionValues = {});

    // Query results: every non-NULL column, BLOBs as data and everything else as its text. Nothing
    // when the query fails, also part-way (a database another connection keeps locked).
    std::optional<std::vector<fnd::Dictionary>> rowsWithQuery(const std::string& query, const fnd::Array& values = {});
    // As rowsWithQuery; a failure reads as no rows.
    std::vector<fnd::Dictionary> getArrayResultsWithQuery(const std::string& query, const fnd::Array& values = {});
    // Parameters are the dictionary's values taken in the order of the keys.
    std::vector<fnd::Dictionary> getArrayResulsWithQuery(const std::string& query,
                                                          const std::vector<std::string>& arrayKeys,
                                                          const fnd::Dictionary& conditions);
    // All rows folded into one dictionary (later rows overwrite).
    fnd::Dictionary getDictionaryResultsWithQuery(const std::string& query);
    bool execSql(const std::string& sql, const fnd::Dictionary& bindValues, const std::vector<std::string>& arrayKeys);
    // Fixed statement text only.
    bool execSql(const std::string& sql);
    bool removeDataWithQuery(const std::string& sql);

    // The statements that follow, from any thread, form one transaction until it is committed
    // or rolled back. False when it cannot begin (or commit: everything since the begin is then
    // undone).
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();

    // Text as text, data as a blob, reals as doubles, integers and Booleans as 64-bit integers;
    // anything else leaves the parameter NULL.
    static bool bindValue(const fnd::Value& value, store::sql::Statement& statement, int index);
    static bool isPlainIdentifier(const std::string& name);

protected:
    // Reports a failure the way the module always has: a line with the database's message.
    static void report(const std::string& text);
    // The primary result code of the last statement that failed (0 once one succeeds), so that a
    // caller can tell a database another connection keeps locked from a damaged one.
    int lastErrorCode() const { return lastError_; }
    bool isReadOnlyFile() const { return db_.isReadOnly(); }

private:
    bool writeRow(const char* verb, const std::string& table, const fnd::Dictionary& row);
    bool writeRows(const char* verb, const std::string& table, const std::vector<fnd::Dictionary>& rows);
    bool runWithValues(const std::string& sql, const fnd::Array& values);
    // Runs fixed statement text; a failure is reported after the given prefix.
    bool execFixed(const std::string& sql, const char* failurePrefix);
    std::optional<std::vector<fnd::Dictionary>> query(const std::string& sql, const fnd::Array& values, bool reportPrepare);
    // A prepared statement with the values bound; empty (and reported) when preparing fails.
    store::sql::StatementCache::Handle statementWithValues(const std::string& sql, const fnd::Array& values, bool reportPrepare);
    void noteResult(int code) { lastError_ = code; }

    // Guards the statement cache: a cached statement is used by one thread at a time.
    std::recursive_mutex statementLock_;
    store::sql::Connection db_;
    store::sql::StatementCache cache_;  // after db_: its statements are finalised first
    int lastError_ = 0;
};
