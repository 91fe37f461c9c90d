/*
 * Serves the account and backup actions of two protocol generations, one under /service/ and one
 * under /servicev2/. A request's parameters arrive encrypted in one query value; decode() opens
 * and checks them, and answer() then runs the action against the store. Register and ResetPassword
 * work without a login; for the others account() first finds the user, by name and password in the
 * first generation and by session cookie in the second. Replies are XML, except for the restore
 * actions, which send a binary stream even when they refuse.
 */
#include "Backup/BackupService.h"

#include <random>
#include <span>

#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Crypto/Digest.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/Text.h"

namespace svc {

using Params = std::map<std::string, std::string>;

namespace {

// Each name becomes a route in the constructor and needs a branch in answer(); the path prefix it
// is registered under decides the generation.
const char* const kFirstActions[] = {"Register", "Login", "ChangePassword", "ResetPassword", "Backup", "Restore",
                                     "MultiServiceInventory", "MultiServiceBackup", "MultiServiceRestore",
                                     "MultiServiceDelete"};
const char* const kSecondActions[] = {"MSInventory", "MSBackup", "MSRestore", "MSDelete", "MSBatchBackup"};

// Parameter text of these actions may be any valid UTF-8; decode() accepts only ASCII for the
// others.
bool isUtf8Action(std::string_view a) { return a == "MSBackup" || a == "MSRestore" || a == "MSBatchBackup"; }
bool isStreamAction(std::string_view a) { return a == "Restore" || a == "MultiServiceRestore" || a == "MSRestore"; }

double now() { return fnd::Clock::now().unixTime(); }

// An absent parameter and an empty one look the same to callers, and decode() uses that to demand
// that the required ones have a value.
std::string get(const Params& p, const char* key) {
    auto it = p.find(key);
    return it == p.end() ? std::string() : it->second;
}

// Codes not listed, such as the -1 sent when the store fails, get the general text at the end.
const char* message(int code) {
    switch (code) {
    case BackupService::kOK: return "成功";
    case BackupService::kBadRequest: return "请求参数错误";
    case BackupService::kBadData: return "数据校验失败，请重新备份";
    case BackupService::kNotLoggedIn: return "登录已失效，请重新登录";
    case BackupService::kNoRecords: return "没有备份记录";
    case BackupService::kNoSuchRecord: return "备份记录不存在";
    case BackupService::kAccountExists: return "该账号已存在";
    case BackupService::kNoAccount: return "账号不存在";
    default: return "服务暂时不可用";
    }
}

// Only the text is escaped. This is what keeps a user's comment containing '<' from breaking the
// reply.
std::string element(const char* name, std::string_view text) {
    return std::string("<") + name + ">" + fnd::text::escapeMarkup(text) + "</" + name + ">";
}

// The extra part is inserted as it stands, so it must already be markup made with element() or
// recordXml().
Reply xml(int code, std::string_view more = {}, std::string_view desc = {}) {
    Reply r = Reply::text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response>" + element("retcode", std::to_string(code)) +
                          element("desc", desc.empty() ? std::string_view(message(code)) : desc) + std::string(more) +
                          "</response>");
    r.contentType = "text/xml; charset=utf-8";
    return r;
}

std::string recordXml(const CloudRecord& r) {
    return "<record>" + element("id", std::to_string(r.id)) + element("type", std::to_string(r.type)) +
           element("timestamp", std::to_string(r.timestamp)) + element("comment", r.comment) +
           element("size", std::to_string(r.size)) + "</record>";
}

// Little-endian writers of the restore streams (the service's own, apart from the client's reader).
void le16(std::string& out, std::uint32_t v) {
    // Lowest byte first, and bits above the sixteenth are dropped: 258 is written as 02 01, and a
    // code of -1 as ff ff.
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
void le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// The head shared by all streams: code, length of the description, description. The length counts
// bytes, not characters, so six Chinese characters in UTF-8 count as 18.
std::string streamHead(int code, std::string_view desc) {
    std::string out;
    le16(out, std::uint32_t(code));
    le16(out, std::uint32_t(desc.size()));
    out += desc;
    return out;
}

Reply stream(std::string bytes) { return Reply::bytes(std::move(bytes)); }
Reply streamRefusal(int code) { return stream(streamHead(code, message(code))); }

Reply itemsStream(const std::vector<CloudRecord>& items) {
    // The body is built first because its checksum goes in front of it and covers all of it, the
    // item count included. One item of 8 bytes makes a body of 2 + 2 + 4 + 8 = 16 bytes and a
    // stream of 4 + 2 + 32 + 16 = 54. No items still make a valid stream with count 0.
    std::string rest;
    le16(rest, std::uint32_t(items.size()));
    for (const CloudRecord& r : items) {
        le16(rest, std::uint32_t(r.type));
        le32(rest, std::uint32_t(r.data.size()));
        rest += r.data;
    }
    std::string out = streamHead(0, "");
    const std::string md5 = crypto::md5Hex(rest, false);
    le16(out, std::uint32_t(md5.size()));
    out += md5 + rest;
    return stream(std::move(out));
}

// Unlike itemsStream() it has no count and no type, and the checksum covers the data alone, not
// the length in front of it. The two layouts cannot be read by the same code.
Reply singleStream(const CloudRecord& r) {
    std::string out = streamHead(0, "");
    const std::string md5 = crypto::md5Hex(r.data, false);
    le16(out, std::uint32_t(md5.size()));
    out += md5;
    le32(out, std::uint32_t(r.data.size()));
    out += r.data;
    return stream(std::move(out));
}

std::optional<std::int64_t> number(const std::string& s) {
    // Eighteen characters always fit 64 bits, so stoll() cannot throw for range. A lone "-" is
    // refused by the size test below, while "-1" passes, which the restore actions need.
    if (s.empty() || s.size() > 18) return std::nullopt;
    const bool negative = s[0] == '-';
    if (s.find_first_not_of("0123456789", negative ? 1 : 0) != std::string::npos || s.size() == std::size_t(negative))
        return std::nullopt;
    return std::stoll(s);
}

// "1,8" into numbers; nothing when any is not one.
std::optional<std::vector<std::int64_t>> numbers(const std::string& list) {
    std::vector<std::int64_t> out;
    // An empty list is a valid answer with no numbers, distinct from nothing, which means a bad
    // entry. Callers that need at least one number check for that themselves.
    if (list.empty()) return out;
    for (const std::string& part : fnd::text::split(list, ",")) {
        auto n = number(part);
        if (!n) return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

}  // namespace

std::optional<BackupService::Request> BackupService::decode(std::string_view path, std::string_view rawParae) {
    Request q;
    if (fnd::text::hasPrefix(path, "/service/")) q.firstGeneration = true;
    else if (!fnd::text::hasPrefix(path, "/servicev2/")) return std::nullopt;
    // Takes what follows the second slash: "/service/Login" gives "Login".
    q.action = std::string(path.substr(path.find('/', 1) + 1));
    auto cipher = crypto::base64Decode(rawParae);
    // DES takes a key of exactly 8 bytes, and the span below reads that many, so a setting of
    // another length has to stop here.
    const std::string key = fnd::Bundle::main().settingString("kBackupParameterKey");
    if (!cipher || key.size() != 8) return std::nullopt;
    auto plain = crypto::decrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                 std::span(reinterpret_cast<const std::uint8_t*>(key.data()), 8), {}, *cipher);
    if (!plain) return std::nullopt;
    q.text.assign(plain->begin(), plain->end());
    if (isUtf8Action(q.action) ? !fnd::text::isValidUtf8(q.text) : !fnd::text::isAscii(q.text)) return std::nullopt;
    // Each pair is cut at its first '=', so a value may contain '=' but not '&'. A pair without
    // '=' and a repeated name both refuse the whole request.
    for (const std::string& pair : fnd::text::split(q.text, "&")) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos || !q.params.emplace(pair.substr(0, eq), pair.substr(eq + 1)).second) return std::nullopt;
    }
    // The action inside the encrypted text must be the one in the path, so parameters made for one
    // action are refused on another's address. The device is named by Imei in the first generation
    // and by Mid in the second.
    if (get(q.params, "Action") != q.action || get(q.params, q.firstGeneration ? "Imei" : "Mid").empty() ||
        get(q.params, "UiVer").empty() || get(q.params, "MyVer").empty())
        return std::nullopt;
    // The signature covers the text before the last "&Sign=" and is compared with everything after
    // it, so it has to be the last parameter. A wrong one does not fail decoding; it only sets the
    // flag, which Register and ResetPassword insist on.
    const auto signAt = q.text.rfind("&Sign=");
    if (signAt != std::string::npos) {
        const auto& b = fnd::Bundle::main();
        const std::string expected = crypto::md5Hex(
            b.settingString("kBackupSignPrefix") + crypto::md5Hex(q.text.substr(0, signAt), false) + b.settingString("kBackupSignSuffix"),
            false);
        q.signatureValid = q.text.substr(signAt + 6) == expected;
    }
    return q;
}

std::optional<std::vector<std::pair<int, std::string>>> BackupService::readBody(std::string_view body) {
    std::size_t at = 0;
    auto take = [&](std::size_t n) -> std::optional<std::uint32_t> {
        // The position never passes the end, so this subtraction cannot wrap; adding the length to
        // the position instead would need its own overflow check.
        if (n > body.size() - at) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(std::uint8_t(body[at + i])) << (8 * i);
        at += n;
        return v;
    };
    auto count = take(2);
    if (!count || *count == 0) return std::nullopt;
    std::vector<std::pair<int, std::string>> items;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto type = take(2);
        // When the type cannot be read the length is not tried and stays empty, so the next line
        // catches both cases. It also refuses an empty payload, one that is no multiple of 8
        // bytes, and one longer than what is left.
        auto length = type ? take(4) : std::nullopt;
        if (!length || *length == 0 || *length % 8 != 0 || *length > body.size() - at) return std::nullopt;
        items.emplace_back(int(*type), std::string(body.substr(at, *length)));
        at += *length;
    }
    // Bytes left after the last item make the whole body invalid. A correct body with one 8-byte
    // item is exactly 16 bytes: count 2, type 2, length 4, data 8.
    if (at != body.size()) return std::nullopt;
    return items;
}

BackupService::BackupService(const std::string& storePath) {
    // A store that does not open is not fatal: the routes are still set up, and answer() refuses
    // with -1.
    ready_ = store_.open(storePath);
    auto handler = [this](const RecordedRequest& r) { return answer(r); };
    for (const char* a : kFirstActions) on("", std::string("/service/") + a, handler);
    for (const char* a : kSecondActions) on("", std::string("/servicev2/") + a, handler);
}

// Requests use the store and the message outbox, so serving must stop before these members are
// destroyed.
BackupService::~BackupService() { stop(); }

Reply BackupService::failure(const Failure& f, bool streamReply) {
    switch (f.kind) {
    case Failure::Kind::NoReply: return Reply::withStatus(503);
    case Failure::Kind::Code: return streamReply ? stream(streamHead(f.code, message(f.code))) : xml(f.code);
    case Failure::Kind::Corrupt:
        if (!streamReply) {
            Reply r = Reply::text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><desc>");
            r.contentType = "text/xml; charset=utf-8";
            return r;
        }
        // A stream whose check does not match what follows it.
        std::string out = streamHead(0, "");
        // The lengths all agree: a 32-character checksum of zeros, then one item of type 1 with 8
        // bytes. A reader can parse it to the end, and only comparing the checksum shows the
        // damage.
        le16(out, 32);
        out += std::string(32, '0');
        le16(out, 1);
        le16(out, 1);
        le32(out, 8);
        out += std::string(8, '\x5a');
        return stream(std::move(out));
    }
    return Reply::withStatus(500);
}

std::optional<std::int64_t> BackupService::account(const Request& q, const RecordedRequest& r) {
    if (!q.firstGeneration) {
        return store_.sessionUser(CloudStore::sessionToken(r.header("Cookie")), now());
    }
    const std::string user = get(q.params, "User");
    // First-generation requests carry the password each time. ChangePassword names it OldPassword,
    // since there it stands beside the new one.
    const std::string password = get(q.params, q.action == "ChangePassword" ? "OldPassword" : "Password");
    // Legacy accounts are tried first. One bound to a central account gives the central id, so
    // both logins reach the same records. If the legacy password does not match, the same name is
    // still tried as a central account.
    if (auto legacy = store_.legacyByPhone(user); legacy && legacy->password == password)
        return legacy->boundTo ? legacy->boundTo : legacy->id;
    if (auto central = store_.centralByName(user); central && central->password == password) return central->id;
    return std::nullopt;
}

Reply BackupService::answer(const RecordedRequest& r) {
    // Taken from the path rather than from the decoded request, so that a request that cannot be
    // decoded is still refused in the form its action uses, stream or XML.
    const std::string action = r.path.substr(r.path.find('/', 1) + 1);
    const bool streamReply = isStreamAction(action);
    // A planned failure comes before everything else, so it replaces the answer even if the
    // request is bad or the store is not open.
    if (auto f = fail_.take()) return failure(*f, streamReply);
    auto refuse = [&](int code) { return streamReply ? streamRefusal(code) : xml(code); };
    auto q = decode(r.path, r.queryValue("parae"));
    if (!ready_) return refuse(-1);
    if (!q) return refuse(kBadRequest);
    const Params& p = q->params;

    if (action == "Register") {
        const std::string user = get(p, "User"), password = get(p, "Password");
        if (!q->signatureValid || !CloudStore::validPhone(user) || !CloudStore::isPasswordHash(password)) return xml(kBadRequest);
        return xml(store_.addLegacyUser(user, password) ? kOK : kAccountExists);
    }
    if (action == "ResetPassword") {
        if (!q->signatureValid) return xml(kBadRequest);
        const std::string user = get(p, "User");
        auto legacy = store_.legacyByPhone(user);
        // An active legacy account is passed over here, so the reset goes to the central account
        // with that name, if there is one.
        if (legacy && legacy->active) legacy.reset();
        std::optional<CloudUser> u = legacy ? legacy : store_.centralByName(user);
        if (!u) return xml(kNoAccount);
        std::random_device random;
        std::string fresh;
        for (int i = 0; i < 6; ++i) fresh += char('0' + random() % 10);
        // The store holds the MD5 of a password, the same form clients send, so the digits are
        // hashed before saving. They are built as text, which keeps leading zeros.
        u->password = crypto::md5Hex(fresh, false);
        // Saved before the message is sent, so a failed update does not announce a password that
        // will not work.
        if (!store_.updateUser(*u)) return xml(-1);
        sms_.send({u->phone, "【Halvern】您的新密码是" + fresh + "，请登录后及时修改。", fresh});
        return xml(kOK);
    }

    // From here on every action needs an account, so Login below has nothing left to check.
    auto user = account(*q, r);
    if (!user) return refuse(kNotLoggedIn);
    // One time in whole seconds for the request, so all records made by it share the same
    // timestamp.
    const auto stamp = std::int64_t(now());

    if (action == "Login") return xml(kOK);
    if (action == "ChangePassword") {
        auto u = store_.user(*user);
        const std::string fresh = get(p, "NewPassword");
        if (!u || !CloudStore::isPasswordHash(fresh)) return xml(kBadRequest);
        // The account the old password opened: a bound legacy account keeps its own password.
        auto legacy = store_.legacyByPhone(get(p, "User"));
        // For a bound legacy account, account() returned the central id and u is the central user.
        // Saving to u would change the wrong password, so the legacy record is chosen when the old
        // password matches it.
        CloudUser changed = legacy && legacy->password == get(p, "OldPassword") ? *legacy : *u;
        changed.password = fresh;
        return xml(store_.updateUser(changed) ? kOK : -1);
    }
    if (action == "Backup") {
        if (r.body.empty() || r.body.size() % 8 != 0 || get(p, "Md5") != crypto::md5Hex(r.body, false)) return xml(kBadData);
        // The single payload is stored as type 1, the type that Restore looks for.
        auto made = store_.addRecords(*user, {{1, get(p, "Comments"), r.body}}, stamp);
        return made ? xml(kOK) : xml(-1);
    }
    if (action == "MultiServiceBackup" || action == "MSBackup") {
        auto items = readBody(r.body);
        const auto comments = fnd::text::split(get(p, "Comments"), ",");
        // Comments pair with items by position and are separated by commas, so a comment cannot
        // itself contain one; a differing number of them refuses the upload.
        if (!items || get(p, "Md5") != crypto::md5Hex(r.body, false) || comments.size() != items->size()) return xml(kBadData);
        // The first generation also lists the types as a parameter, and each must equal the type
        // in the body at the same place. In the second only the body gives them.
        if (q->firstGeneration) {
            auto types = numbers(get(p, "AppType"));
            if (!types || types->size() != items->size()) return xml(kBadData);
            for (std::size_t i = 0; i < items->size(); ++i)
                if ((*types)[i] != (*items)[i].first) return xml(kBadData);
        }
        std::vector<CloudStore::NewItem> fresh;
        for (std::size_t i = 0; i < items->size(); ++i) fresh.push_back({(*items)[i].first, comments[i], (*items)[i].second});
        auto made = store_.addRecords(*user, fresh, stamp);
        if (!made) return xml(-1);
        // The reply lists the new records, which tells the client the ids it needs for restoring
        // or deleting.
        std::string list = "<records>";
        for (const CloudRecord& rec : *made) list += recordXml(rec);
        return xml(kOK, list + "</records>");
    }
    if (action == "MultiServiceInventory" || action == "MSInventory") {
        auto type = number(get(p, "AppType"));
        auto limit = number(get(p, "Limit"));
        if (!type || !limit || *limit < 1) return xml(kBadRequest);
        const int count = store_.recordCount(*user, int(*type));
        if (count == 0) return xml(kNoRecords);
        std::string list = element("rcdnum", std::to_string(count)) + "<records>";
        // The count above is the total for the type, while the list is cut to the limit and at
        // most 100. With 150 records and a limit of 20, rcdnum says 150 and up to 20 follow. The
        // cap also makes the cast to int lossless.
        for (const CloudRecord& rec : store_.records(*user, int(*type), int(std::min<std::int64_t>(*limit, 100))))
            list += recordXml(rec);
        return xml(kOK, list + "</records>");
    }
    if (action == "Restore") {
        auto latest = store_.latestRecord(*user, 1);
        return latest ? singleStream(*latest) : streamRefusal(kNoRecords);
    }
    if (action == "MultiServiceRestore" || action == "MSRestore") {
        auto types = numbers(get(p, "AppType"));
        auto ids = numbers(get(p, "RecordId"));
        if (!types || !ids || ids->empty()) return streamRefusal(kBadRequest);
        // This has to come before the size comparison, which would refuse no types against one id.
        if (types->empty() && q->firstGeneration && ids->size() == 1) {
            // One record for the older screens, which read it as a single-payload stream.
            auto rec = store_.record(*user, (*ids)[0]);
            return rec ? singleStream(*rec) : streamRefusal(kNoSuchRecord);
        }
        if (types->size() != ids->size()) return streamRefusal(kBadRequest);
        std::vector<CloudRecord> found;
        for (std::size_t i = 0; i < ids->size(); ++i) {
            // An id of -1 asks for the newest record of its type. With types "1,8" and ids "-1,42"
            // the reply holds the newest of type 1, then record 42. If type 1 has none it is left
            // out, but an unknown 42, or one that is not of type 8, refuses the whole request.
            std::optional<CloudRecord> rec =
                (*ids)[i] == -1 ? store_.latestRecord(*user, int((*types)[i])) : store_.record(*user, (*ids)[i]);
            if ((*ids)[i] != -1 && (!rec || rec->type != (*types)[i])) return streamRefusal(kNoSuchRecord);
            if (rec) found.push_back(std::move(*rec));
        }
        return itemsStream(found);
    }
    if (action == "MultiServiceDelete" || action == "MSDelete") {
        auto types = numbers(get(p, "AppType"));
        auto ids = numbers(get(p, "RecordId"));
        if (!types || !ids || ids->empty() || types->size() != ids->size()) return xml(kBadRequest);
        std::vector<std::pair<int, std::int64_t>> which;
        // Type and id go to the store in pairs, so both lists must have the same length; the store
        // gets them in one call and gives one result for all.
        for (std::size_t i = 0; i < ids->size(); ++i) which.emplace_back(int((*types)[i]), (*ids)[i]);
        return xml(store_.deleteRecords(*user, which) ? kOK : kNoSuchRecord);
    }
    if (action == "MSBatchBackup") {
        // The lists are handed over as the text received, without the parsing that the restore and
        // delete actions do, so a malformed one is not refused here.
        store_.addBatchReport(*user, get(p, "AppType"), get(p, "RecordId"), get(p, "Model"), get(p, "Comment"), now());
        return xml(kOK);
    }
    // All routed actions have a branch above, so this is reached only when a name is added to the
    // tables without one.
    return refuse(kBadRequest);
}

}  // namespace svc
