/*
 * Keeps accounts, sessions, message codes, failed logins and backup records in SQLite tables
 * reached through one connection. open() must succeed first, since it creates the tables the other
 * calls query. A public method that touches the database takes the store's lock, prepares one
 * statement, binds its values and copies the rows out into plain structs; account lookups share
 * one helper that expects the lock to be held already. Changes that must hold together run in a
 * transaction, and an early return leaves it uncommitted. The mutex is not recursive, so a method
 * holding it must not call another that locks.
 */
#include "Account/CloudStore.h"

#include <filesystem>
#include <random>

#include "Foundation/Text.h"

namespace svc {

using store::sql::Statement;
using store::sql::Step;

namespace {

// Run on each open, which IF NOT EXISTS makes harmless for a file already in use. It also means an
// edited column list does not reach tables that exist already. The primary key of sms_codes allows
// one code per phone and purpose, while login_failures has no key and gets a row per failure.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY, legacy INTEGER NOT NULL, username TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '', password TEXT NOT NULL,
    active INTEGER NOT NULL DEFAULT 1, bound_to INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, user INTEGER NOT NULL, expires REAL NOT NULL);
CREATE TABLE IF NOT EXISTS sms_codes (phone TEXT NOT NULL, condition INTEGER NOT NULL, code TEXT NOT NULL,
    at REAL NOT NULL, PRIMARY KEY (phone, condition));
CREATE TABLE IF NOT EXISTS login_failures (key TEXT NOT NULL, at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, user INTEGER NOT NULL, type INTEGER NOT NULL,
    timestamp INTEGER NOT NULL, comment TEXT NOT NULL, size INTEGER NOT NULL, data BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS records_by_user ON records (user, type, id);
CREATE TABLE IF NOT EXISTS batch_reports (user INTEGER NOT NULL, types TEXT NOT NULL, ids TEXT NOT NULL,
    model TEXT NOT NULL, comment TEXT NOT NULL, at REAL NOT NULL);
)";

// The column order is the one readUser() reads by index, so change both together. The trailing
// space lets a WHERE clause be appended directly.
const char* const kUserColumns = "SELECT id, legacy, username, email, phone, password, active, bound_to FROM users ";

CloudUser readUser(Statement& s) {
    CloudUser u;
    u.id = s.columnInt(0);
    u.legacy = s.columnInt(1) != 0;
    u.username = s.columnText(2);
    u.email = s.columnText(3);
    u.phone = s.columnText(4);
    u.password = s.columnText(5);
    u.active = s.columnInt(6) != 0;
    u.boundTo = s.columnInt(7);
    return u;
}

// Expects the columns id, user, type, timestamp, comment, size and, only when withData is set,
// data as the seventh. Listings leave the blob out of their SELECT and still report its length,
// because size is a column of its own.
CloudRecord readRecord(Statement& s, bool withData) {
    CloudRecord r;
    r.id = s.columnInt(0);
    r.user = s.columnInt(1);
    r.type = int(s.columnInt(2));
    r.timestamp = s.columnInt(3);
    r.comment = s.columnText(4);
    r.size = s.columnInt(5);
    if (withData) {
        auto blob = s.columnBlob(6);
        r.data.assign(reinterpret_cast<const char*>(blob.data()), blob.size());
    }
    return r;
}

// A view, not a copy: the string must outlive the span and stay unchanged meanwhile.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The account's fields from the first parameter on, in the columns' order.
void bindUser(Statement& s, const CloudUser& u) {
    // Takes parameters 1 to 7, so a statement using this must list the seven columns in this
    // order; updateUser() puts the id after them as parameter 8.
    s.bindInt(1, u.legacy);
    s.bindText(2, u.username);
    s.bindText(3, u.email);
    s.bindText(4, u.phone);
    s.bindText(5, u.password);
    s.bindInt(6, u.active);
    s.bindInt(7, u.boundTo);
}

}  // namespace

bool CloudStore::validPhone(std::string_view s) {
    // The length test comes first, so that s[0] and s[1] are read only when they exist. A number
    // starting with "12" fails, since 2 is not among the allowed second digits.
    return s.size() == 11 && s[0] == '1' && std::string_view("3458").find(s[1]) != std::string_view::npos &&
           s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool CloudStore::isPasswordHash(std::string_view s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string CloudStore::sessionToken(std::string_view cookieHeader) {
    // The "=" is part of the prefix so that a longer cookie name starting the same way does not
    // match. For "a=1; hvsid=ab12" the split and trim yield "a=1" and "hvsid=ab12", and the result
    // is "ab12". The first match wins.
    const std::string prefix = std::string(kSessionCookie) + "=";
    for (const std::string& part : fnd::text::split(cookieHeader, ";")) {
        const std::string c = fnd::text::trim(part);
        if (fnd::text::hasPrefix(c, prefix)) return c.substr(prefix.size());
    }
    return {};
}

bool CloudStore::open(const std::string& path) {
    std::lock_guard g(lock_);
    if (!db_.open(path, store::sql::OpenMode::Create, false) || !db_.exec(kSchema)) {
        error_ = db_.errorMessage();
        std::error_code ec;
        // A path that does not exist, or cannot be examined, does not count as damage by the
        // second test; something there that is not a regular file does. The ec overloads report
        // trouble without throwing. Error text and code are taken before the connection is closed.
        damaged_ = store::sql::meansDamage(db_.errorCode()) || (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec));
        db_.close();
        return false;
    }
    return true;
}

// The caller must hold lock_. The where text is joined into the SQL, so it has to be fixed text
// with the values passed through args, which fill the parameters from 1 on. Only the first row is
// read, so a clause that can match several accounts needs an ORDER BY to settle which one is
// meant. A failed step gives nothing, just as no match does.
std::optional<CloudUser> CloudStore::oneUser(const std::string& where, const std::vector<std::string>& args) {
    Statement s = db_.prepare(kUserColumns + where);
    for (std::size_t i = 0; i < args.size(); ++i) s.bindText(int(i) + 1, args[i]);
    if (s.step() != Step::Row) return std::nullopt;
    return readUser(s);
}

std::optional<CloudUser> CloudStore::user(std::int64_t id) {
    std::lock_guard g(lock_);
    // The id is bound as text; SQLite converts it for the comparison because the column has
    // INTEGER affinity.
    return oneUser("WHERE id = ?", {std::to_string(id)});
}

std::optional<CloudUser> CloudStore::legacyByPhone(const std::string& phone) {
    std::lock_guard g(lock_);
    return oneUser("WHERE legacy = 1 AND phone = ?", {phone});
}

std::optional<CloudUser> CloudStore::centralByName(const std::string& name) {
    // Accounts without a phone store '', so an empty name would match one of them through the
    // phone test.
    if (name.empty()) return std::nullopt;
    std::lock_guard g(lock_);
    // ?1 stands for the same single argument in all three tests. If one account's user name equals
    // another's e-mail or phone, the lowest id wins.
    return oneUser("WHERE legacy = 0 AND (lower(username) = lower(?1) OR (email != '' AND lower(email) = lower(?1)) "
                   "OR phone = ?1) ORDER BY id",
                   {name});
}

std::optional<CloudUser> CloudStore::centralByPhone(const std::string& phone) {
    // Without this, an empty phone would find the first central account that has none.
    if (phone.empty()) return std::nullopt;
    std::lock_guard g(lock_);
    return oneUser("WHERE legacy = 0 AND phone = ? ORDER BY id", {phone});
}

std::int64_t CloudStore::addUser(CloudUser u) {
    std::lock_guard g(lock_);
    // The automatic name needs the id, which exists only after the insert, so the row is first
    // written with an empty name. The transaction keeps that half-made account from being seen or
    // left behind when the second step fails.
    store::sql::Transaction tx(db_);
    Statement s = db_.prepare(
        "INSERT INTO users (legacy, username, email, phone, password, active, bound_to) VALUES (?, ?, ?, ?, ?, ?, ?)");
    bindUser(s, u);
    if (!s.run()) return 0;
    u.id = db_.lastInsertRowId();
    if (!u.legacy && u.username.empty()) {
        // Automatic names: the service's prefix and a number of the account's own.
        Statement n = db_.prepare("UPDATE users SET username = ? WHERE id = ?");
        // The account with id 7 becomes "VeltoU10000007".
        n.bindText(1, automaticName(u.id));
        n.bindInt(2, u.id);
        if (!n.run()) return 0;
    }
    return tx.commit() ? u.id : 0;
}

std::int64_t CloudStore::addLegacyUser(const std::string& phone, const std::string& passwordHash) {
    // No lock is taken here because both lookups and addUser() take it themselves. centralByName()
    // also refuses a phone that a central account uses as its user name.
    if (legacyByPhone(phone) || centralByName(phone)) return 0;
    CloudUser u;
    u.legacy = true;
    u.active = false;
    u.phone = phone;
    u.password = passwordHash;
    return addUser(u);
}

// Overwrites all seven fields, so pass a complete account as read from the store with the changes
// made in it, not one holding just the changed fields.
bool CloudStore::updateUser(const CloudUser& u) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare(
        "UPDATE users SET legacy = ?, username = ?, email = ?, phone = ?, password = ?, active = ?, bound_to = ? "
        "WHERE id = ?");
    bindUser(s, u);
    s.bindInt(8, u.id);
    return s.run();
}

bool CloudStore::usernameTaken(const std::string& name, std::int64_t except) {
    std::lock_guard g(lock_);
    // The except id lets an account keep its own name or change only its letter case. Ids given by
    // SQLite start at 1, so 0 exempts nobody. Only user names are compared here, not e-mail
    // addresses or phones.
    Statement s = db_.prepare("SELECT 1 FROM users WHERE legacy = 0 AND lower(username) = lower(?) AND id != ?");
    s.bindText(1, name);
    s.bindInt(2, except);
    return s.step() == Step::Row;
}

int CloudStore::failuresSince(const std::string& key, double since) {
    std::lock_guard g(lock_);
    // The bound is exclusive: with since = 1000, a failure at 1000 is left out and one at 1000.5
    // counts.
    Statement s = db_.prepare("SELECT count(*) FROM login_failures WHERE key = ? AND at > ?");
    s.bindText(1, key);
    s.bindDouble(2, since);
    return s.step() == Step::Row ? int(s.columnInt(0)) : 0;
}

void CloudStore::addFailure(const std::string& key, double at) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare("INSERT INTO login_failures (key, at) VALUES (?, ?)");
    s.bindText(1, key);
    s.bindDouble(2, at);
    s.run();
}

void CloudStore::clearFailures(const std::string& key) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare("DELETE FROM login_failures WHERE key = ?");
    s.bindText(1, key);
    s.run();
}

void CloudStore::putSmsCode(const std::string& phone, int condition, const SmsCode& code) {
    std::lock_guard g(lock_);
    // REPLACE acts on the (phone, condition) key: a new code overwrites the earlier one for that
    // purpose together with its time, while codes for other purposes stay.
    Statement s = db_.prepare("INSERT OR REPLACE INTO sms_codes (phone, condition, code, at) VALUES (?, ?, ?, ?)");
    s.bindText(1, phone);
    s.bindInt(2, condition);
    s.bindText(3, code.code);
    s.bindDouble(4, code.at);
    s.run();
}

// Returns the code whatever its age; the caller has to judge from the time whether it still holds.
std::optional<SmsCode> CloudStore::smsCode(const std::string& phone, int condition) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare("SELECT code, at FROM sms_codes WHERE phone = ? AND condition = ?");
    s.bindText(1, phone);
    s.bindInt(2, condition);
    if (s.step() != Step::Row) return std::nullopt;
    return SmsCode{std::string(s.columnText(0)), s.columnDouble(1)};
}

void CloudStore::removeSmsCode(const std::string& phone, int condition) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare("DELETE FROM sms_codes WHERE phone = ? AND condition = ?");
    s.bindText(1, phone);
    s.bindInt(2, condition);
    s.run();
}

std::string CloudStore::newSession(std::int64_t user, double expires) {
    std::random_device random;
    std::uint8_t raw[16];
    // Each draw is cut to its low eight bits, giving 16 random bytes that are then written as
    // hexadecimal text.
    for (auto& b : raw) b = std::uint8_t(random());
    const std::string token = fnd::text::hex(raw, sizeof raw);
    std::lock_guard g(lock_);
    Statement s = db_.prepare("INSERT INTO sessions (token, user, expires) VALUES (?, ?, ?)");
    s.bindText(1, token);
    s.bindInt(2, user);
    s.bindDouble(3, expires);
    // An empty string means the session was not stored; sessionUser() answers nothing for an empty
    // token.
    return s.run() ? token : std::string();
}

std::optional<std::int64_t> CloudStore::sessionUser(const std::string& token, double now) {
    if (token.empty()) return std::nullopt;
    std::lock_guard g(lock_);
    // A session whose expiry equals now is already over. Expired rows are passed over, not
    // deleted.
    Statement s = db_.prepare("SELECT user FROM sessions WHERE token = ? AND expires > ?");
    s.bindText(1, token);
    s.bindDouble(2, now);
    if (s.step() != Step::Row) return std::nullopt;
    return s.columnInt(0);
}

std::optional<std::vector<CloudRecord>> CloudStore::addRecords(std::int64_t user, const std::vector<NewItem>& items,
                                                               std::int64_t timestamp) {
    std::lock_guard g(lock_);
    store::sql::Transaction tx(db_);
    std::vector<CloudRecord> out;
    for (const NewItem& item : items) {
        Statement s = db_.prepare(
            "INSERT INTO records (user, type, timestamp, comment, size, data) VALUES (?, ?, ?, ?, ?, ?)");
        s.bindInt(1, user);
        s.bindInt(2, item.type);
        s.bindInt(3, timestamp);
        s.bindText(4, item.comment);
        s.bindInt(5, std::int64_t(item.data.size()));
        s.bindBlob(6, bytes(item.data));
        // Leaving before commit() gives up the items inserted so far, so the caller gets the whole
        // batch or nothing. An empty list of items yields an empty result, which differs from the
        // nothing that marks failure.
        if (!s.run()) return std::nullopt;
        // The lock is still held from the insert, so the row id is that of this item. The data is
        // left empty in the returned record.
        out.push_back({db_.lastInsertRowId(), user, item.type, timestamp, item.comment, std::int64_t(item.data.size()), {}});
    }
    if (!tx.commit()) return std::nullopt;
    return out;
}

std::vector<CloudRecord> CloudStore::records(std::int64_t user, int type, int limit) {
    std::lock_guard g(lock_);
    // Type 0 switches the type test off. Ordering is by id, not timestamp, since the records of
    // one batch share a timestamp. SQLite reads a negative limit as no limit.
    Statement s = db_.prepare(
        "SELECT id, user, type, timestamp, comment, size FROM records WHERE user = ?1 AND (?2 = 0 OR type = ?2) "
        "ORDER BY id DESC LIMIT ?3");
    s.bindInt(1, user);
    s.bindInt(2, type);
    s.bindInt(3, limit);
    std::vector<CloudRecord> out;
    s.forEachRow([&](Statement& row) { out.push_back(readRecord(row, false)); });
    return out;
}

int CloudStore::recordCount(std::int64_t user, int type) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare("SELECT count(*) FROM records WHERE user = ?1 AND (?2 = 0 OR type = ?2)");
    s.bindInt(1, user);
    s.bindInt(2, type);
    return s.step() == Step::Row ? int(s.columnInt(0)) : 0;
}

// Here type is matched exactly; 0 does not mean every type as it does in records() and
// recordCount().
std::optional<CloudRecord> CloudStore::latestRecord(std::int64_t user, int type) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare(
        "SELECT id, user, type, timestamp, comment, size, data FROM records WHERE user = ? AND type = ? "
        "ORDER BY id DESC LIMIT 1");
    s.bindInt(1, user);
    s.bindInt(2, type);
    if (s.step() != Step::Row) return std::nullopt;
    return readRecord(s, true);
}

std::optional<CloudRecord> CloudStore::record(std::int64_t user, std::int64_t id) {
    std::lock_guard g(lock_);
    // The user is part of the condition, so an id belonging to another account gives nothing, just
    // like an unknown one.
    Statement s = db_.prepare(
        "SELECT id, user, type, timestamp, comment, size, data FROM records WHERE user = ? AND id = ?");
    s.bindInt(1, user);
    s.bindInt(2, id);
    if (s.step() != Step::Row) return std::nullopt;
    return readRecord(s, true);
}

bool CloudStore::deleteRecords(std::int64_t user, const std::vector<std::pair<int, std::int64_t>>& which) {
    std::lock_guard g(lock_);
    store::sql::Transaction tx(db_);
    for (const auto& [type, id] : which) {
        Statement s = db_.prepare("DELETE FROM records WHERE user = ? AND type = ? AND id = ?");
        s.bindInt(1, user);
        s.bindInt(2, type);
        s.bindInt(3, id);
        // A delete that matches no row still succeeds in SQLite, so the change count is what
        // reveals a wrong pair. The same pair listed twice fails too: its second delete changes 0
        // rows, and the whole call is given up. An empty list succeeds.
        if (!s.run() || db_.changes() != 1) return false;
    }
    return tx.commit();
}

// Records keep their ids, so they mix with those the target already has: moving 3 and 8 to an
// account holding 5 lists them as 8, 5, 3.
void CloudStore::moveRecords(std::int64_t from, std::int64_t to) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare("UPDATE records SET user = ? WHERE user = ?");
    s.bindInt(1, to);
    s.bindInt(2, from);
    s.run();
}

// Each call adds a row, and the table has no key, so identical reports are kept side by side. The
// types and ids are stored as the text passed in.
void CloudStore::addBatchReport(std::int64_t user, const std::string& types, const std::string& ids,
                                const std::string& model, const std::string& comment, double at) {
    std::lock_guard g(lock_);
    Statement s = db_.prepare("INSERT INTO batch_reports (user, types, ids, model, comment, at) VALUES (?, ?, ?, ?, ?, ?)");
    s.bindInt(1, user);
    s.bindText(2, types);
    s.bindText(3, ids);
    s.bindText(4, model);
    s.bindText(5, comment);
    s.bindDouble(6, at);
    s.run();
}

}  // namespace svc
