#include "AppShell/PushTokenRegistration.h"

#include "AppShell/Configuration.h"
#include "AppShell/NetworkServiceUtil.h"
#include "AppShell/ServiceHosts.h"
#include "AppShell/String+MD5.h"
#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Device/SystemVersion.h"
#include "Foundation/Bundle.h"
#include "Foundation/Text.h"
#include "Foundation/UserDefaults.h"
#include "Net/URLConnection.h"

namespace {
constexpr const char* kLocalInfoKey = "KeyRemoteNotificationLocalInfo";
constexpr const char* kKeySetting = "PushTokenRegistryKey";

// Bytes read as one character each (the phone's ASCII reading keeps the upper half as Latin-1).
std::string latin1Text(const fnd::Data& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}
}  // namespace

std::string PushTokenRegistration::tokenText(const fnd::Data& deviceToken) {
    return fnd::text::hex(deviceToken.data(), deviceToken.size());
}

std::string PushTokenRegistration::languageCode(const fnd::Value& appleLanguages) {
    const fnd::Value& first = appleLanguages[0];
    if (!first.isString()) return "cn";
    return first.asString() == "zh-Hans" ? "cn" : "en";
}

std::string PushTokenRegistration::bodyText(const std::string& tokenText) {
    const auto& bundle = fnd::Bundle::main();
    return "DeviceToken=" + tokenText + "&Product=" + bundle.objectForInfoDictionaryKey("CFBundleName").asString("") +
           "&Model=" + NetworkServiceUtil::machineType() + "&OsVersion=" + dev::systemVersion() +
           "&AppVersion=" + bundle.shortVersionString() +
           "&Language=" + languageCode(fnd::UserDefaults::standard().objectForKey("AppleLanguages"));
}

std::string PushTokenRegistration::tokenId(const fnd::Data& cipher) { return md5String(latin1Text(cipher)); }

PushTokenRegistration::Result PushTokenRegistration::registerDeviceToken(const std::string& token) {
    if (token.empty()) return Result::NotSent;
    std::string key = fnd::Bundle::main().settingString(kKeySetting);
    if (key.size() != 8) return Result::NotSent;
    std::string text = bodyText(token);
    auto cipher = crypto::encrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                  std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), {},
                                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!cipher) return Result::NotSent;

    // The settings file is a property list, which cannot hold every byte value as text, so the
    // registered content is remembered by its Base64 form.
    std::string remembered = crypto::base64Encode(std::span<const std::uint8_t>(*cipher));
    if (Configuration::objectForKey(kLocalInfoKey) == fnd::Value(remembered)) return Result::AlreadyRegistered;
    Configuration::setObject(remembered, kLocalInfoKey);

    net::URLRequest request(ServiceHosts::baseURL(ServiceHosts::Service::PushTokenRegistry) +
                            "/intf/RegDeviceAction?Token=" + tokenId(*cipher));
    request.setHTTPMethod("POST");
    request.setHTTPBody(*cipher);
    net::URLResponse response;
    auto reply = net::URLConnection::sendSynchronousRequest(request, &response);
    if (!reply || response.statusCode != 200 || std::string(reply->begin(), reply->end()) != "ok") {
        return Result::NotAccepted;
    }
    fnd::UserDefaults::standard().setObject(token, "devtoken");
    return Result::Registered;
}
