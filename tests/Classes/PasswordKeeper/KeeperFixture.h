#pragma once
// Shared pieces of the keeper tests: a fresh start of the shared store on the same files, account
// dictionaries, reading enciphered fields back, and write failures injected into the store file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "AppShell/String+LibPath.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Sandbox.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/DataManager.h"

namespace keepertest {

inline DataManager& keeper() { return DataManager::sharedDataManager(); }

// What the app sees after being killed and started again: the shared store opens anew.
inline void restart() {
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
}

inline fnd::Dictionary account(const std::string& title, const std::string& name, const std::string& password,
                               std::optional<std::string> notes = std::nullopt, const std::string& icon = "ico_web.png",
                               std::int64_t category = 0) {
    fnd::Dictionary d{{"Title", fnd::Value(title)},      {"Account", fnd::Value(name)},  {"Password", fnd::Value(password)},
                      {"IconName", fnd::Value(icon)},    {"CategoryID", fnd::Value(category)},
                      {"PwdStrength", fnd::Value(DataManager::passwordStrengthOfPassword(password))},
                      {"TypeName", fnd::Value("Login")}};
    if (notes) d["UserNotes"] = fnd::Value(*notes);
    return d;
}

// An enciphered field read back under the key; none when absent or not deciphering.
inline std::optional<std::string> field(const store::ObjectPtr& o, const char* name, const std::string& key) {
    if (!o || !o->valueForKey(name).isData()) return std::nullopt;
    const fnd::Value& v = o->valueForKey(name);
    auto plain = decryptWithAlgorithmType(v.asData(), kCipherType3DES, key);
    return plain ? std::optional(std::string(plain->begin(), plain->end())) : std::nullopt;
}

inline std::string storePath() { return keeper().getDataFilePath(); }
// The same path without opening the store.
inline std::string closedStorePath() { return libPath() + "/.PrivateDoucment/Vovaro.sqlite"; }

// Makes updates (or inserts) of one table of the store file fail from the n-th on, as a full disk would; the
// store's own connection sees the trigger with its next statement.
class WriteFault {
public:
    // The n-th write of that kind (UPDATE or INSERT) into the table fails, and every later one.
    WriteFault(const std::string& table, int n, const std::string& kind = "UPDATE") : path_(storePath()) {
        run("CREATE TABLE fault_countdown (n INTEGER); INSERT INTO fault_countdown VALUES (" + std::to_string(n) +
            "); CREATE TRIGGER fault_update BEFORE " + kind + " ON " + table +
            " BEGIN UPDATE fault_countdown SET n = n - 1;"
            " SELECT RAISE(ABORT, 'injected write failure') WHERE (SELECT n FROM fault_countdown) <= 0; END;");
    }
    ~WriteFault() { clear(); }
    void clear() {
        if (cleared_) return;
        cleared_ = true;
        run("DROP TRIGGER IF EXISTS fault_update; DROP TABLE IF EXISTS fault_countdown;");
    }

private:
    void run(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    std::string path_;
    bool cleared_ = false;
};

}  // namespace keepertest
