/*
 * Turns each account operation into one URL and returns the server's answer as a dictionary, or
 * nothing on failure. An operation takes its starting parameters from UCParamsForMethod, adds its
 * own, encrypts the password fields and hands the map to send. UCURLWithParams then builds the
 * address and sendSyncRequestWithURL waits for the reply. The calling thread is blocked meanwhile,
 * so these methods belong on a background queue.
 */
#include "AccountCentre/UserCenterRequest.h"

#include <span>

#include "AccountCentre/String+UUID.h"
#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"
#include "Net/JSON.h"
#include "Net/URLConnection.h"

namespace {

// The number is also the key of the method's entry in the parameter list, so the order here must
// match that file. Slot 0 is null because numbering starts at 1; 0 or 11 gives null.
const char* methodName(int n) {
    static const char* const kMethods[] = {
        nullptr,
        "UserIntf.login",
        "CommonAccount.register",
        "CommonAccount.mobileActiveAndReg",
        "CommonAccount.mobileActiveAndBind",
        "CommonAccount.findAccountPwd",
        "CommonAccount.modifyAccountPwd",
        "CommonAccount.sendSmsCode",
        "CommonAccount.getCaptcha",
        "UserIntf.modifyUserName",
        "CommonAccount.getAccountStatus",
    };
    return n >= 1 && n <= 10 ? kMethods[n] : nullptr;
}

fnd::Value bundlePlist(const std::string& relativePath) {
    const std::string path = fnd::path::join(fnd::Bundle::main().path(), relativePath);
    auto v = fnd::plist::readFile(path);
    return v ? *v : fnd::Value();
}

// Entries that are not strings are skipped, and a key already present takes the new value.
void addTexts(UCParams& params, const fnd::Value& entry) {
    for (const auto& [key, value] : entry.asDictionary())
        if (value.isString()) params[key] = value.asString();
}

UCReply send(const UCParams& params) { return UserCenterRequest::sendSyncRequestWithURL(UCURLWithParams(params)); }

}  // namespace

// Order decides which value wins: the shared entry "0", then the method's own entry, then the name
// from the table. The app version is appended to "v", not put in its place: a listed "a" and
// version 1.2 give "a1.2".
UCParams UCParamsForMethod(int method) {
    const fnd::Value paras = bundlePlist("UserCenterResources.bundle/UserCenterUrlParas.plist");
    UCParams params;
    addTexts(params, paras["0"]);
    addTexts(params, paras[std::to_string(method)]);
    if (const char* name = methodName(method)) params["method"] = name;
    const fnd::Value version = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (version.isString()) params["v"] += version.asString();
    params["mid"] = getUuid();
    return params;
}

std::string UCURLWithParams(const UCParams& params) {
    const std::string base = bundlePlist("UserCenterServer.plist")["ServerURL"].asString("");
    // Nothing is put between the two parts, so ServerURL must end with its own slash.
    return base + "intf.php?" + urlParameterVeltoUserCenterWithPara(params);
}

std::string UCFieldKey() { return fnd::Bundle::main().settingString("kUserCenterFieldKey"); }

// Lower-cases the text before encrypting, so "ABC" and "abc" give the same field. Padding fills up
// to the next multiple of 8 bytes: 10 bytes become 16, which Base64 writes as 24 characters. A key
// of the wrong length or a failed encryption gives an empty string, which callers send on as the
// field's value.
std::string UCEncryptField(std::string_view text) {
    const std::string key = UCFieldKey();
    if (key.size() != 8) return {};
    const std::string lower = fnd::text::toLower(text);
    const auto k = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    // The key's eight bytes serve as the starting block too; DES in CBC mode needs eight for each.
    auto cipher = crypto::encrypt(crypto::Algorithm::DES, crypto::Mode::CBC, crypto::Padding::PKCS7, k, k,
                                  std::span(reinterpret_cast<const std::uint8_t*>(lower.data()), lower.size()));
    return cipher ? crypto::base64Encode(*cipher) : std::string();
}

UCReply UserCenterRequest::sendSyncRequestWithURL(const std::string& url) {
    net::URLRequest request(url, net::CachePolicy::ReloadIgnoringLocalCacheData, kTimeout);
    net::URLResponse response;
    auto body = net::URLConnection::sendSynchronousRequest(request, &response);
    // A missing body, a status outside 200 to 299, text that is not JSON and JSON that is not a
    // dictionary all become the same empty reply. An error the server reports in a dictionary with
    // status 200 is still a reply, left for the caller to judge.
    if (!body || response.statusCode < 200 || response.statusCode > 299) return std::nullopt;
    auto reply = net::JSON::parse(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
    if (!reply || !reply->isDictionary()) return std::nullopt;
    return reply;
}

UCReply UserCenterRequest::loginSyncWithUser(const std::string& user, const std::string& password) {
    UCParams p = UCParamsForMethod(1);
    // The name travels inside the encrypted "param" together with the password, so the separate
    // account and device entries are taken out.
    p.erase("account");
    p.erase("mid");
    p["param"] = UCEncryptField("username=" + user + "&password=" + password);
    return send(p);
}

UCReply UserCenterRequest::registerSyncWithUser(const std::string& user, const std::string& password,
                                                const std::optional<std::string>& smsCode) {
    UCParams p = UCParamsForMethod(2);
    p["account"] = user;
    p["password"] = UCEncryptField(password);
    // No code leaves the key as the parameter list gave it, whereas an empty string would
    // overwrite it. The other optional arguments work the same way.
    if (smsCode) p["smscode"] = *smsCode;
    return send(p);
}

UCReply UserCenterRequest::activateAndRegisterSyncWithUser(const std::string& user, const std::string& password,
                                                           const std::optional<std::string>& newUser,
                                                           const std::optional<std::string>& smsCode) {
    UCParams p = UCParamsForMethod(3);
    p["account"] = user;
    p["password"] = UCEncryptField(password);
    if (newUser) p["newaccount"] = *newUser;
    if (smsCode) p["smscode"] = *smsCode;
    return send(p);
}

// Handles three name and password pairs: the old account, the zuc account and the new one. Each
// password is encrypted by itself, while the names go as they are.
UCReply UserCenterRequest::activateSyncWithOldUser(const std::string& oldUser, const std::string& oldPwd,
                                                   const std::string& newUser, const std::string& newPwd,
                                                   const std::optional<std::string>& smsCode,
                                                   const std::string& zucUser, const std::string& zucPwd) {
    UCParams p = UCParamsForMethod(4);
    p["oldaccount"] = oldUser;
    p["oldpwd"] = UCEncryptField(oldPwd);
    p["zucaccount"] = zucUser;
    p["zucpwd"] = UCEncryptField(zucPwd);
    p["newaccount"] = newUser;
    p["newpwd"] = UCEncryptField(newPwd);
    if (smsCode) p["smscode"] = *smsCode;
    return send(p);
}

UCReply UserCenterRequest::resetPasswordSyncWithUser(const std::string& user, const std::string& newPwd,
                                                     bool autoLogin, const std::optional<std::string>& smsCode,
                                                     int /*accountType*/) {
    UCParams p = UCParamsForMethod(5);
    p["account"] = user;
    p["newpwd"] = UCEncryptField(newPwd);
    // Parameters are texts, so the flag is written as a digit.
    p["autoLogin"] = autoLogin ? "1" : "0";
    if (smsCode) p["smscode"] = *smsCode;
    return send(p);
}

UCReply UserCenterRequest::changePasswordSyncWithUser(const std::string& user, const std::string& oldPwd,
                                                      const std::string& newPwd) {
    UCParams p = UCParamsForMethod(6);
    p["account"] = user;
    p["oldpwd"] = UCEncryptField(oldPwd);
    p["newpwd"] = UCEncryptField(newPwd);
    return send(p);
}

UCReply UserCenterRequest::requestSmsCodeSyncWithUser(const std::string& user, int condition) {
    UCParams p = UCParamsForMethod(7);
    p["account"] = user;
    p["condition"] = std::to_string(condition);
    return send(p);
}

UCReply UserCenterRequest::requestCaptchaSync() { return send(UCParamsForMethod(8)); }

UCReply UserCenterRequest::modifyUserNameWithUser(const std::string& user) {
    UCParams p = UCParamsForMethod(9);
    // This method sends the name under "username"; "account" keeps whatever the parameter list
    // gave.
    p["username"] = user;
    return send(p);
}

UCReply UserCenterRequest::getAccountStatusSyncWithUser(const std::string& user) {
    UCParams p = UCParamsForMethod(10);
    p["account"] = user;
    return send(p);
}
