#include "Account/AccountService.h"

#include <nlohmann/json.hpp>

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
using nlohmann::json;

struct AccountService::Outcome {
    int code = kOK;
    json extra = json::object();
    std::int64_t sessionFor = 0;  // a session cookie for this account
};

namespace {

double now() { return fnd::Clock::now().unixTime(); }

std::string md5Lower(std::string_view text) { return crypto::md5Hex(text, false); }

std::string get(const Params& p, const char* key) {
    auto it = p.find(key);
    return it == p.end() ? std::string() : it->second;
}

// The user-name rules the service enforces: letters, digits, "_", "." and CJK ideographs, 2 to
// 14 long with an ideograph counting 2, not digits only, not the automatic names' prefix.
bool validUserName(const std::string& name) {
    if (name.empty() || !fnd::text::isValidUtf8(name)) return false;
    int length = 0;
    bool allDigits = true;
    for (char32_t c : fnd::text::codePoints(name)) {
        const bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (ascii) length += 1;
        else if (c >= 0x4E00 && c <= 0x9FA5) length += 2;
        else return false;
        if (c < '0' || c > '9') allDigits = false;
    }
    if (fnd::text::hasPrefix(fnd::text::toUpper(name), "VELTOU")) return false;
    return length >= 2 && length <= 14 && !allDigits;
}

const char* message(int code) {
    switch (code) {
    case AccountService::kOK: return "";
    case AccountService::kUnknownMethod: return "未知的接口";
    case AccountService::kBadSignature: return "请求签名错误";
    case AccountService::kBadParameter: return "请求参数错误";
    case AccountService::kNotLoggedIn: return "请先登录";
    case AccountService::kBadPhone: return "手机号码格式不正确";
    case AccountService::kPhoneRegistered: return "该手机号已注册";
    case AccountService::kPhoneHasLegacy: return "该手机号已有账号，请直接登录";
    case AccountService::kNoAccount: return "账号不存在";
    case AccountService::kBadSmsCode: return "验证码错误或已过期";
    case AccountService::kBadUserName: return "用户名不符合要求";
    case AccountService::kUserNameTaken: return "用户名已被使用";
    case AccountService::kLegacyNotActivated: return "账号尚未激活";
    case AccountService::kLegacyPhoneTaken: return "该手机号已被其他账号使用，请激活";
    case AccountService::kSmsCodeAlreadySent: return "验证码已发送，请稍候再试";
    case AccountService::kWrongPassword: return "账号或密码错误";
    case AccountService::kLocked: return "密码错误次数过多，账号已锁定24小时";
    default: return "服务暂时不可用";
    }
}

json userRecord(const CloudUser& u) { return {{"username", u.username}, {"loginemail", u.email}}; }

std::string randomDigits(int n) {
    std::random_device random;
    std::string out;
    for (int i = 0; i < n; ++i) out += char('0' + random() % 10);
    return out;
}

std::optional<std::string> percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = fnd::text::hexDigitValue(s[i + 1]), lo = fnd::text::hexDigitValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace

std::optional<AccountService::Query> AccountService::decode(std::string_view rawQuery) {
    Query q;
    std::string sig;
    for (const std::string& pair : fnd::text::split(rawQuery, "&")) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos) return std::nullopt;
        auto key = percentDecoded(std::string_view(pair).substr(0, eq));
        auto value = percentDecoded(std::string_view(pair).substr(eq + 1));
        if (!key || !value || key->empty()) return std::nullopt;
        if (*key == "sig") {
            if (!sig.empty()) return std::nullopt;
            sig = *value;
            continue;
        }
        if (!q.params.emplace(*key, *value).second) return std::nullopt;
    }
    std::string signedText;
    for (const auto& [k, v] : q.params) signedText += k + "=" + v;
    signedText = fnd::text::replaceAll(signedText, "&", "");
    q.signatureValid = !sig.empty() && md5Lower(signedText + fnd::Bundle::main().settingString("kUserCenterSignSalt")) == sig;
    return q;
}

std::optional<std::string> AccountService::decipherField(std::string_view base64) {
    auto bytes = crypto::base64Decode(base64);
    const std::string key = fnd::Bundle::main().settingString("kUserCenterFieldKey");
    if (!bytes || key.size() != 8) return std::nullopt;
    const auto k = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    auto plain = crypto::decrypt(crypto::Algorithm::DES, crypto::Mode::CBC, crypto::Padding::PKCS7, k, k, *bytes);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

AccountService::AccountService(const std::string& storePath) {
    ready_ = store_.open(storePath);
    on("GET", "/intf.php", [this](const RecordedRequest& r) { return answer(r); });
    on("GET", "/findpwd/", [](const RecordedRequest&) {
        Reply page = Reply::text(
            "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>找回密码</title></head><body>"
            "<h1>找回密码</h1><p>请输入注册时的手机号码，我们会把验证码发送到您的手机。</p>"
            "<form method=\"get\"><input name=\"account\" placeholder=\"手机号码\"><button>获取验证码</button></form>"
            "</body></html>");
        page.contentType = "text/html; charset=utf-8";
        return page;
    });
}

AccountService::~AccountService() { stop(); }

bool AccountService::addLegacyAccount(const std::string& phone, const std::string& password) {
    return ready_ && CloudStore::validPhone(phone) && store_.addLegacyUser(phone, md5Lower(password)) != 0;
}

bool AccountService::addCentralAccount(const std::string& name, const std::string& password, const std::string& phone,
                                       const std::string& email) {
    if (!ready_ || !validUserName(name) || !CloudStore::validPhone(phone) || store_.centralByName(name) ||
        store_.centralByPhone(phone) || (!email.empty() && store_.centralByName(email)))
        return false;
    CloudUser u;
    u.username = name;
    u.email = email;
    u.phone = phone;
    u.password = md5Lower(password);
    return store_.addUser(u) != 0;
}

Reply AccountService::answer(const RecordedRequest& r) {
    if (auto f = fail_.take()) {
        if (f->kind == Failure::Kind::NoReply) return Reply::withStatus(503);
        if (f->kind == Failure::Kind::Corrupt) return Reply::text("<html><body>Service Unavailable</body></html>");
        return Reply::text(json{{"errno", f->code}, {"errmsg", message(f->code)}}.dump());
    }
    Outcome o;
    auto q = decode(r.rawQuery);
    if (!ready_) o.code = -1;
    else if (!q) o.code = kBadParameter;
    else if (!q->signatureValid) o.code = kBadSignature;
    else o = handle(get(q->params, "method"), q->params, r);

    json body = o.extra;
    body["errno"] = o.code;
    body["errmsg"] = message(o.code);
    Reply reply = Reply::text(body.dump());
    reply.contentType = "application/json; charset=utf-8";
    if (o.sessionFor) {
        const std::string token = store_.newSession(o.sessionFor, now() + kSessionSeconds);
        reply.headers.emplace_back("Set-Cookie", std::string(CloudStore::kSessionCookie) + "=" + token + "; Max-Age=" +
                                                      std::to_string(std::int64_t(kSessionSeconds)) + "; Path=/; HttpOnly");
    }
    return reply;
}

AccountService::Outcome AccountService::handle(const std::string& method, const Params& p, const RecordedRequest& r) {
    if (method != "UserIntf.login" && get(p, "mid").empty()) return {kBadParameter};
    if (method == "UserIntf.login") return login(p);
    if (method == "CommonAccount.register") return registerAccount(p);
    if (method == "CommonAccount.mobileActiveAndReg") return activateAndRegister(p);
    if (method == "CommonAccount.mobileActiveAndBind") return activateAndBind(p);
    if (method == "CommonAccount.findAccountPwd") return resetPassword(p);
    if (method == "CommonAccount.modifyAccountPwd") return changePassword(p);
    if (method == "CommonAccount.sendSmsCode") return sendSmsCode(p);
    if (method == "CommonAccount.getCaptcha") {
        const std::string letters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::random_device random;
        std::string captcha;
        for (int i = 0; i < 4; ++i) captcha += letters[random() % letters.size()];
        return {kOK, {{"data", {{"captcha", captcha}}}}};
    }
    if (method == "UserIntf.modifyUserName") return modifyUserName(p, r);
    if (method == "CommonAccount.getAccountStatus") return accountStatus(p);
    return {kUnknownMethod};
}

bool AccountService::takeSmsCode(const std::string& phone, int condition, const std::string& code) {
    auto sent = store_.smsCode(phone, condition);
    if (!sent || code.empty() || sent->code != code || now() - sent->at > kSmsCodeSeconds) return false;
    store_.removeSmsCode(phone, condition);
    return true;
}

AccountService::Outcome AccountService::login(const Params& p) {
    auto text = decipherField(get(p, "param"));
    const std::string prefix = "username=", mark = "&password=";
    if (!text || !fnd::text::hasPrefix(*text, prefix) || text->rfind(mark) == std::string::npos) return {kBadParameter};
    const std::size_t at = text->rfind(mark);
    const std::string name = text->substr(prefix.size(), at - prefix.size());
    const std::string password = text->substr(at + mark.size());

    auto legacy = store_.legacyByPhone(name);
    if (legacy && legacy->active) legacy.reset();
    auto central = store_.centralByName(name);
    const std::string key = central ? "u" + std::to_string(central->id) : legacy ? "u" + std::to_string(legacy->id) : "n:" + name;
    const double dayAgo = now() - 86400;
    if (store_.failuresSince(key, dayAgo) >= kWrongPasswordsToLock) return {kLocked};
    if (legacy && legacy->password == password) {
        store_.clearFailures(key);
        return {store_.centralByPhone(name) ? kLegacyPhoneTaken : kLegacyNotActivated};
    }
    if (central && central->password == password) {
        store_.clearFailures(key);
        return {kOK, {{"user", userRecord(*central)}}, central->id};
    }
    store_.addFailure(key, now());
    return {store_.failuresSince(key, dayAgo) >= kWrongPasswordsToLock ? kLocked : kWrongPassword};
}

AccountService::Outcome AccountService::registerAccount(const Params& p) {
    const std::string phone = get(p, "account");
    if (!CloudStore::validPhone(phone)) return {kBadPhone};
    if (store_.centralByName(phone)) return {kPhoneRegistered};
    if (auto legacy = store_.legacyByPhone(phone); legacy && !legacy->active) return {kPhoneHasLegacy};
    auto password = decipherField(get(p, "password"));
    if (!password || !CloudStore::isPasswordHash(*password)) return {kBadParameter};
    if (!takeSmsCode(phone, 2, get(p, "smscode"))) return {kBadSmsCode};
    CloudUser u;
    u.phone = phone;
    u.password = *password;
    const std::int64_t id = store_.addUser(u);
    auto made = store_.user(id);
    if (!made) return {-1};
    return {kOK, {{"user", userRecord(*made)}}, id};
}

AccountService::Outcome AccountService::activateAndRegister(const Params& p) {
    auto password = decipherField(get(p, "password"));
    auto legacy = store_.legacyByPhone(get(p, "account"));
    if (!password || !legacy || legacy->active || legacy->password != *password) return {kWrongPassword};
    const std::string phone = get(p, "newaccount").empty() ? legacy->phone : get(p, "newaccount");
    if (!CloudStore::validPhone(phone)) return {kBadPhone};
    if (store_.centralByName(phone)) return {kPhoneRegistered};
    if (!takeSmsCode(phone, 0, get(p, "smscode"))) return {kBadSmsCode};
    CloudUser u = *legacy;
    u.legacy = false;
    u.active = true;
    u.phone = phone;
    u.username = CloudStore::automaticName(u.id);
    if (!store_.updateUser(u)) return {-1};
    return {kOK, {{"data", userRecord(u)}}, u.id};
}

AccountService::Outcome AccountService::activateAndBind(const Params& p) {
    auto oldPwd = decipherField(get(p, "oldpwd"));
    auto legacy = store_.legacyByPhone(get(p, "oldaccount"));
    if (!oldPwd || !legacy || legacy->active || legacy->password != *oldPwd) return {kWrongPassword};
    auto zucPwd = decipherField(get(p, "zucpwd"));
    auto central = store_.centralByName(get(p, "zucaccount"));
    if (!zucPwd || !central || central->password != *zucPwd) return {kWrongPassword};
    const std::string phone = get(p, "newaccount");
    if (!CloudStore::validPhone(phone)) return {kBadPhone};
    if (!takeSmsCode(phone, 0, get(p, "smscode"))) return {kBadSmsCode};
    store_.moveRecords(legacy->id, central->id);
    legacy->active = true;
    legacy->boundTo = central->id;
    if (central->phone.empty()) central->phone = phone;
    if (!store_.updateUser(*legacy) || !store_.updateUser(*central)) return {-1};
    return {kOK, {{"data", userRecord(*central)}}, central->id};
}

AccountService::Outcome AccountService::resetPassword(const Params& p) {
    const std::string account = get(p, "account");
    auto legacy = store_.legacyByPhone(account);
    if (legacy && legacy->active) legacy.reset();
    auto central = store_.centralByName(account);
    if (!legacy && !central) return {kNoAccount};
    auto password = decipherField(get(p, "newpwd"));
    if (!password || !CloudStore::isPasswordHash(*password)) return {kBadParameter};
    if (!takeSmsCode(account, 1, get(p, "smscode"))) return {kBadSmsCode};
    CloudUser u = legacy ? *legacy : *central;
    u.password = *password;
    if (!store_.updateUser(u)) return {-1};
    store_.clearFailures("u" + std::to_string(u.id));
    if (legacy) return {store_.centralByPhone(account) ? kLegacyPhoneTaken : kLegacyNotActivated};
    return {kOK, json::object(), get(p, "autoLogin") == "1" ? u.id : 0};
}

AccountService::Outcome AccountService::changePassword(const Params& p) {
    const std::string account = get(p, "account");
    auto legacy = store_.legacyByPhone(account);
    if (legacy && legacy->active) legacy.reset();
    auto central = store_.centralByName(account);
    std::optional<CloudUser> u = central ? central : legacy;
    if (!u) return {kNoAccount};
    auto oldPwd = decipherField(get(p, "oldpwd")), newPwd = decipherField(get(p, "newpwd"));
    if (!oldPwd || !newPwd || !CloudStore::isPasswordHash(*newPwd)) return {kBadParameter};
    if (u->password != *oldPwd) return {kWrongPassword};
    u->password = *newPwd;
    return {store_.updateUser(*u) ? kOK : -1};
}

AccountService::Outcome AccountService::sendSmsCode(const Params& p) {
    const std::string phone = get(p, "account");
    const std::string condition = get(p, "condition");
    if (condition != "0" && condition != "1" && condition != "2") return {kBadParameter};
    if (!CloudStore::validPhone(phone)) return {kBadPhone};
    const int purpose = condition[0] - '0';
    auto legacy = store_.legacyByPhone(phone);
    if (legacy && legacy->active) legacy.reset();
    if (purpose == 2 && store_.centralByName(phone)) return {kPhoneRegistered};
    if (purpose == 2 && legacy) return {kPhoneHasLegacy};
    if (purpose == 1 && !legacy && !store_.centralByPhone(phone)) return {kNoAccount};
    if (auto sent = store_.smsCode(phone, purpose); sent && now() - sent->at < kSmsResendSeconds)
        return {kSmsCodeAlreadySent};
    const std::string code = randomDigits(6);
    store_.putSmsCode(phone, purpose, {code, now()});
    sms_.send({phone, "【Halvern】您的验证码是" + code + "，10分钟内有效，请勿告诉他人。", code});
    return {kOK};
}

AccountService::Outcome AccountService::modifyUserName(const Params& p, const RecordedRequest& r) {
    auto id = store_.sessionUser(CloudStore::sessionToken(r.header("Cookie")), now());
    auto u = id ? store_.user(*id) : std::nullopt;
    if (!u || u->legacy) return {kNotLoggedIn};
    const std::string name = get(p, "username");
    if (!validUserName(name)) return {kBadUserName};
    if (store_.usernameTaken(name, u->id)) return {kUserNameTaken};
    u->username = name;
    if (!store_.updateUser(*u)) return {-1};
    return {kOK, {{"user", userRecord(*u)}}};
}

AccountService::Outcome AccountService::accountStatus(const Params& p) {
    const std::string account = get(p, "account");
    auto legacy = store_.legacyByPhone(account);
    std::optional<CloudUser> central = legacy && legacy->boundTo ? store_.user(legacy->boundTo) : store_.centralByName(account);
    if (!legacy && !central) return {kNoAccount};
    json data = json::object();
    if (legacy) data["mobile_user"] = {{"mobile", legacy->phone}, {"active_status", legacy->active ? 1 : 0}};
    if (central) {
        json zuc = userRecord(*central);
        zuc["secmobile"] = {{"number", central->phone}};
        data["zuc_user"] = zuc;
    }
    return {kOK, {{"data", data}}};
}

}  // namespace svc
