/*
 * Turns a backup action and its fields into a complete request URL. Each public builder only
 * supplies data, namely the action, the generation, the fields in order and the permitted text,
 * while build checks, joins, signs, enciphers and encodes them. One refused value makes the whole
 * result empty, so callers must test it before use. The values are copied into the text during the
 * call, so the views passed in need not outlive it.
 */
#include "ContactsBackup/RequestURL.h"

#include <initializer_list>
#include <span>
#include <utility>

#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Crypto/Digest.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"

namespace {

using Field = std::pair<std::string_view, std::string_view>;
// Decides two things in build: the key of the device field (Imei or Mid) and the path (/service/
// or /servicev2/).
enum class Generation { First, Second };
enum class Text { Ascii, Utf8 };

// A value such as "a=b" is refused under either encoding; "é" passes as Utf8 and is refused as
// Ascii.
bool carriable(std::string_view value, Text encoding) {
    if (value.find_first_of("&=") != std::string_view::npos) return false;
    return encoding == Text::Utf8 ? fnd::text::isValidUtf8(value) : fnd::text::isAscii(value);
}

// An unreadable Info.plist gives an empty address, not a refusal; the URL then begins with the
// path.
std::string baseAddress() {
    const std::string info = fnd::Bundle::main().pathForResource("Info", "plist");
    auto dict = info.empty() ? std::nullopt : fnd::plist::readFile(info);
    return dict ? (*dict)["ServerURL"].asString("") : std::string();
}

// Action=...&<device>=...&UiVer=200&MyVer=<version>, the action's own fields, and for Register and
// ResetPassword the signature over that text.
RequestURL build(std::string_view action, Generation generation, std::initializer_list<Field> fields, Text encoding,
                 bool sign = false) {
    // For a registration the text grows to, say,
    // "Action=Register&Imei=888888888888888&UiVer=200&MyVer=1.0&User=u&Password=p" before the
    // signature is added.
    std::string text = "Action=" + std::string(action);
    auto add = [&](std::string_view key, std::string_view value) {
        // Only values are checked, as the keys are literals in this file. A refused value leaves
        // the text as it was.
        if (!carriable(value, encoding)) return false;
        text.append("&").append(key).append("=").append(value);
        return true;
    };
    // The common fields pass the same check, so an app version holding "=" would refuse every
    // request.
    if (!add(generation == Generation::First ? "Imei" : "Mid", backupurl::kDevice) ||
        !add("UiVer", backupurl::kUiVersion) || !add("MyVer", appShortVersion()))
        return std::nullopt;
    for (const auto& [key, value] : fields)
        if (!add(key, value)) return std::nullopt;
    // Signing comes after the last field, because the signature covers all the text so far, and
    // before the enciphering, which takes in the signature too. The hex digest of the text is set
    // between the prefix and the suffix and hashed again. The result is plain hexadecimal, so it
    // needs no check for separators.
    if (sign) {
        const auto& b = fnd::Bundle::main();
        text += "&Sign=" + crypto::md5Hex(b.settingString("kBackupSignPrefix") + crypto::md5Hex(text, false) +
                                              b.settingString("kBackupSignSuffix"),
                                          false);
    }
    const std::string key = backupParameterKey();
    // DES takes a key of exactly 8 bytes; any other length refuses the request.
    if (key.size() != 8) return std::nullopt;
    // ECB uses no initialisation vector, hence the empty argument. The padding adds 1 to 8 bytes,
    // so a text of 16 bytes enciphers to 24.
    auto cipher = crypto::encrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                  std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), {},
                                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!cipher) return std::nullopt;
    return baseAddress() + (generation == Generation::First ? "/service/" : "/servicev2/") + std::string(action) +
           "?parae=" + crypto::base64Encode(*cipher);
}

constexpr auto kFirst = Generation::First;
constexpr auto kSecond = Generation::Second;
constexpr auto kAscii = Text::Ascii;

}  // namespace

const std::string& appShortVersion() {
    // Set on the first call and kept until the program ends, so the returned reference stays valid
    // and views of it may be held.
    static const std::string version = fnd::Bundle::main().shortVersionString();
    return version;
}

std::string backupParameterKey() { return fnd::Bundle::main().settingString("kBackupParameterKey"); }

RequestURL registerRequestURL(std::string_view user, std::string_view password) {
    return build("Register", kFirst, {{"User", user}, {"Password", password}}, kAscii, true);
}

RequestURL loginRequestURL(std::string_view user, std::string_view password) {
    return build("Login", kFirst, {{"User", user}, {"Password", password}}, kAscii);
}

RequestURL changePasswordRequestURL(std::string_view user, std::string_view oldPassword, std::string_view newPassword) {
    return build("ChangePassword", kFirst, {{"User", user}, {"OldPassword", oldPassword}, {"NewPassword", newPassword}},
                 kAscii);
}

// This and registerRequestURL are the two builders that ask for a signature; this one carries no
// password.
RequestURL resetPasswordRequestURL(std::string_view user) {
    return build("ResetPassword", kFirst, {{"User", user}}, kAscii, true);
}

RequestURL backupRequestURL(std::string_view user, std::string_view password, std::string_view md5,
                            std::string_view comments) {
    return build("Backup", kFirst, {{"User", user}, {"Password", password}, {"Md5", md5}, {"Comments", comments}},
                 kAscii);
}

RequestURL restoreRequestURL(std::string_view user, std::string_view password) {
    // The record is fixed here, so a caller cannot choose one; multiServiceRestoreRequestURL takes
    // record ids.
    return build("Restore", kFirst, {{"User", user}, {"Password", password}, {"RecordId", "-1"}}, kAscii);
}

RequestURL multiServiceInventoryRequestURL(std::string_view user, std::string_view password, std::string_view type) {
    return build("MultiServiceInventory", kFirst,
                 {{"User", user}, {"Password", password}, {"AppType", type}, {"Limit", backupurl::kLimit}}, kAscii);
}

RequestURL multiServiceBackupRequestURL(std::string_view user, std::string_view password, std::string_view types,
                                        std::string_view md5, std::string_view comments) {
    return build("MultiServiceBackup", kFirst,
                 {{"User", user}, {"Password", password}, {"AppType", types}, {"Md5", md5}, {"Comments", comments}},
                 kAscii);
}

RequestURL multiServiceRestoreRequestURL(std::string_view user, std::string_view password, std::string_view types,
                                         std::string_view recordIds) {
    return build("MultiServiceRestore", kFirst,
                 {{"User", user}, {"Password", password}, {"AppType", types}, {"RecordId", recordIds}}, kAscii);
}

RequestURL multiServiceDeleteRequestURL(std::string_view user, std::string_view password, std::string_view types,
                                        std::string_view recordIds) {
    return build("MultiServiceDelete", kFirst,
                 {{"User", user}, {"Password", password}, {"AppType", types}, {"RecordId", recordIds}}, kAscii);
}

RequestURL inventoryV2RequestURL(std::string_view type) {
    return build("MSInventory", kSecond, {{"PdtId", "1"}, {"AppType", type}, {"Limit", backupurl::kLimit}}, kAscii);
}

RequestURL backupV2RequestURL(std::string_view md5, std::string_view comments) {
    // Utf8 lets the comments hold non-ASCII text, which backupRequestURL refuses; "&" and "=" are
    // refused in both.
    return build("MSBackup", kSecond, {{"PdtId", "1"}, {"Md5", md5}, {"Comments", comments}}, Text::Utf8);
}

RequestURL restoreV2RequestURL(std::string_view types, std::string_view recordIds) {
    return build("MSRestore", kSecond, {{"PdtId", "1"}, {"AppType", types}, {"RecordId", recordIds}}, Text::Utf8);
}

RequestURL deleteV2RequestURL(std::string_view types, std::string_view recordIds) {
    // Takes the same fields as restoreV2RequestURL but under Ascii, so a non-ASCII type or id that
    // passes there is refused here.
    return build("MSDelete", kSecond, {{"PdtId", "1"}, {"AppType", types}, {"RecordId", recordIds}}, kAscii);
}

RequestURL batchBackupV2RequestURL(std::string_view types, std::string_view recordIds, std::string_view model,
                                   std::string_view comment) {
    // The key is "Comment" here, while the other backup builders write "Comments".
    return build("MSBatchBackup", kSecond,
                 {{"PdtId", "1"}, {"AppType", types}, {"RecordId", recordIds}, {"Model", model}, {"Comment", comment}},
                 Text::Utf8);
}
