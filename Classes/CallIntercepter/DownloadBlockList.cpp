#include "DownloadBlockList.h"

#include <nlohmann/json.hpp>

#include "CISettings.h"
#include "Configuration.h"
#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Data+md5.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/PropertyList.h"
#include "GZipUtils.h"
#include "String+Encryption.h"
#include "String+MD5.h"
#include "SysUtils.h"

namespace {
std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<std::string> localChecksum() {
    auto bytes = fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList(), 64u << 20);
    if (!bytes) return std::nullopt;
    return md5(*bytes);
}
}  // namespace

std::string DownloadBlockList::_filePathForLocalSpamList() { return CISettings::sharedSettings().filePathForLocalSpamList(); }

std::optional<std::string> DownloadBlockList::areaText() {
    fnd::Value index = Configuration::objectForKey("KeySendSMSProvince");
    if (index.isNumber()) {
        auto provinces = fnd::plist::readFile(fnd::Bundle::main().pathForResource("YD_code", "plist"));
        std::int64_t i = index.asInt();
        if (provinces && provinces->isArray() && i >= 0 && std::size_t(i) < provinces->size()) {
            std::string name = (*provinces)[std::size_t(i)]["ProvinceName"].asString(std::string());
            std::optional<std::string> code;
            auto text = fnd::FileManager::readText(fnd::Bundle::main().pathForResource("area", "idx"), 1u << 20);
            std::string_view rest = text ? std::string_view(*text) : std::string_view();
            while (!rest.empty()) {
                std::size_t end = rest.find("\r\n");
                std::string_view line = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
                std::size_t bar = line.find('|');
                if (bar == std::string_view::npos || line.find('|', bar + 1) != std::string_view::npos) continue;
                if (line.substr(0, bar) == name) code = std::string(line.substr(bar + 1));
            }
            if (code) return code->empty() ? std::nullopt : code;
        }
    }
    auto smsc = dev::TelephonyCenter::defaultCenter().smsServiceCenterNumber();
    if (smsc && !smsc->empty()) return smsc;
    return std::nullopt;
}

std::string DownloadBlockList::encipheredArea() {
    auto area = areaText();
    if (!area) return {};
    std::string key = fnd::Bundle::main().settingString("kBlockListAreaKey");
    auto sealed = crypto::encrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                  std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), {},
                                  std::span(reinterpret_cast<const std::uint8_t*>(area->data()), area->size()));
    return sealed ? crypto::base64Encode(*sealed) : std::string();
}

std::optional<std::string> DownloadBlockList::requestQuery(int type) {
    if (type != 0 && type != 1) return std::nullopt;
    std::string reqType = type == 0 ? "default" : "harass";
    std::string id = SysUtils::uniqueIdentifier();
    std::string version = fnd::Bundle::main().shortVersionString();
    std::string area = encipheredArea();
    auto checksum = localChecksum();
    std::string q = checksum ? fnd::format("Id=%@&UiVer=%d&MyVer=%@&Area=%@&CheckSum=%@&Type=%@",
                                           {id, 10008, version, area, *checksum, reqType})
                             : fnd::format("Id=%@&UiVer=%d&MyVer=%@&Area=%@&CheckSum=&Type=%@", {id, 10008, version, area, reqType});
    const auto& b = fnd::Bundle::main();
    std::string token = lower(md5String(b.settingString("kBlockListTokenPrefix") + lower(md5String(q)) +
                                        b.settingString("kBlockListTokenSuffix")));
    return q + "&Token=" + token;
}

bool DownloadBlockList::acceptReply(int httpStatus, const fnd::Data& body) {
    if (httpStatus != 200) return false;
    auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    auto code = json.find("retcode");
    auto url = json.find("url");
    auto sum = json.find("checksum");
    if (code == json.end() || url == json.end() || sum == json.end() || !url->is_string() || !sum->is_string()) return false;
    long long rc = code->is_number_integer() ? code->get<long long>()
                   : code->is_string()       ? std::atoll(code->get<std::string>().c_str())
                                             : -1;
    if (rc != 0) return false;
    std::string checksum = lower(sum->get<std::string>());
    if (checksum == localChecksum().value_or(std::string())) return false;
    strSpamAddress_ = url->get<std::string>();
    strSpamChecksum_ = checksum;
    return true;
}

bool DownloadBlockList::createFile(const fnd::Data& bytes) {
    if (bytes.empty()) return false;
    std::string path = _filePathForLocalSpamList();
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(path));
    return fnd::FileManager::writeFile(path, bytes, true);
}

bool DownloadBlockList::installDownload(const fnd::Data& gzipped) {
    auto plain = GZipUtils::GZipUnCompressData(gzipped, 64u << 20);
    // The file is taken only as the service described it: a damaged or substituted download
    // keeps the old file.
    if (!plain || plain->empty() || strSpamChecksum_.empty() || md5(*plain) != strSpamChecksum_) return false;
    return createFile(*plain);
}
