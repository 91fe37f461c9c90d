#pragma once
// What the account and backup services keep, in one SQLite file: the accounts (central accounts
// and legacy phone-number accounts), their sessions, text-message codes and failed logins, and the
// backup records with their enciphered items and batch reports. Each service opens its own
// connection to the same file; every call is whole (one lock per store, multi-row changes in one
// transaction).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Store/Sql.h"

namespace svc {

struct CloudUser {
    std::int64_t id = 0;
    bool legacy = false;       // a phone-number account of the old service
    std::string username;      // central accounts; "VeltoU..." until the user sets one
    std::string email;
    std::string phone;         // the legacy account's name, or the central account's secure phone
    std::string password;      // lower-case MD5 of the password
    bool active = true;        // legacy: activated (moved to or bound to a central account)
    std::int64_t boundTo = 0;  // legacy: the central account it was bound to
};

struct CloudRecord {
    std::int64_t id = 0;
    std::int64_t user = 0;
    int type = 0;
    std::int64_t timestamp = 0;  // seconds since 1970
    std::string comment;
    std::int64_t size = 0;  // bytes of the data
    std::string data;       // the item as uploaded, enciphered with the payload key the service never
                            // sees (left empty by listings)
};

struct SmsCode {
    std::string code;
    double at = 0;  // seconds since 1970
};

class CloudStore {
public:
    // What both services check the same way.
    static bool validPhone(std::string_view phone);  // "1", one of 3 4 5 8, nine digits
    static bool isPasswordHash(std::string_view text);  // 32 lower-case hexadecimal digits
    // The session cookie's name, and its token among a request's cookies ("" when none).
    static constexpr const char* kSessionCookie = "hvsid";
    static std::string sessionToken(std::string_view cookieHeader);
    // The name the service gives a central account until its user sets one.
    static std::string automaticName(std::int64_t id) { return "VeltoU" + std::to_string(10000000 + id); }

    // Opens (creating when missing) the file and its tables. False when it cannot.
    bool open(const std::string& path);
    const std::string& error() const { return error_; }
    // The file was no store to open: SQLite calls it damaged or no database, or a folder stands in
    // its place. Any other failure (an I/O error, no room, no right) says nothing of what it holds.
    bool damaged() const { return damaged_; }

    // ---- accounts
    std::optional<CloudUser> user(std::int64_t id);
    std::optional<CloudUser> legacyByPhone(const std::string& phone);
    // A central account by user name or e-mail (ASCII case ignored) or secure phone.
    std::optional<CloudUser> centralByName(const std::string& name);
    std::optional<CloudUser> centralByPhone(const std::string& phone);
    // The new id; 0 on failure. A central account without a user name gets an automatic one.
    std::int64_t addUser(CloudUser user);
    // A legacy account, not activated; 0 when the phone has an account or the store failed.
    std::int64_t addLegacyUser(const std::string& phone, const std::string& passwordHash);
    bool updateUser(const CloudUser& user);
    bool usernameTaken(const std::string& name, std::int64_t except);

    // ---- failed logins, by a key of the caller's (an account, or a name no account has)
    int failuresSince(const std::string& key, double since);
    void addFailure(const std::string& key, double at);
    void clearFailures(const std::string& key);

    // ---- text-message codes, by phone and purpose
    void putSmsCode(const std::string& phone, int condition, const SmsCode& code);
    std::optional<SmsCode> smsCode(const std::string& phone, int condition);
    void removeSmsCode(const std::string& phone, int condition);

    // ---- sessions
    std::string newSession(std::int64_t user, double expires);
    std::optional<std::int64_t> sessionUser(const std::string& token, double now);

    // ---- backup records
    // Stores the items (type, comment, data) for the user as new records stamped `timestamp`; the
    // records in order, or nothing when the store failed (then none is kept).
    struct NewItem {
        int type = 0;
        std::string comment;
        std::string data;
    };
    std::optional<std::vector<CloudRecord>> addRecords(std::int64_t user, const std::vector<NewItem>& items,
                                                       std::int64_t timestamp);
    // The user's records of a type (0: every type), newest first, at most `limit`; without data.
    std::vector<CloudRecord> records(std::int64_t user, int type, int limit);
    int recordCount(std::int64_t user, int type);
    std::optional<CloudRecord> latestRecord(std::int64_t user, int type);
    std::optional<CloudRecord> record(std::int64_t user, std::int64_t id);
    // Deletes every (type, id) pair, all or none; false when one is not the user's.
    bool deleteRecords(std::int64_t user, const std::vector<std::pair<int, std::int64_t>>& which);
    void moveRecords(std::int64_t from, std::int64_t to);
    void addBatchReport(std::int64_t user, const std::string& types, const std::string& ids, const std::string& model,
                        const std::string& comment, double at);

private:
    std::optional<CloudUser> oneUser(const std::string& where, const std::vector<std::string>& args);
    std::mutex lock_;
    store::sql::Connection db_;
    std::string error_;
    bool damaged_ = false;
};

}  // namespace svc
