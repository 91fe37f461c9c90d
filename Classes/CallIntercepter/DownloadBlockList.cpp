#include "CallIntercepter/DownloadBlockList.h"

#include <nlohmann/json.hpp>

#include "AppShell/Configuration.h"
#include "AppShell/Data+md5.h"
#include "AppShell/GZipUtils.h"
#include "AppShell/String+Encryption.h"
#include "AppShell/String+MD5.h"
#include "AppShell/SysUtils.h"
#include "CallIntercepter/CISettings.h"
#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Thread.h"
#include "Net/URLConnection.h"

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

namespace {
struct Wiring {
    std::mutex lock;
    std::string base;
    std::function<void(const std::shared_ptr<DownloadBlockList>&)> presenter;
};
Wiring& wiring() {
    static Wiring* w = [] {
        auto* x = new Wiring;
        fnd::Sandbox::addResetHook([x] {
            std::lock_guard g(x->lock);
            x->base.clear();
        });
        return x;
    }();
    return *w;
}
}  // namespace

std::string DownloadBlockList::serviceURL() {
    bool test = Configuration::objectForKey("KeyUseTestServer").truth();
    std::string base;
    {
        std::lock_guard g(wiring().lock);
        base = wiring().base;
    }
    if (base.empty()) base = fnd::Bundle::main().settingString(test ? "BlockListServiceTestHost" : "BlockListServiceHost");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + (test ? "/updateBlockList.php" : "/updateBlockList");
}

void DownloadBlockList::setServiceBaseURL(const std::string& base) {
    std::lock_guard g(wiring().lock);
    wiring().base = base;
}

void DownloadBlockList::setConfirmationPresenter(std::function<void(const std::shared_ptr<DownloadBlockList>&)> presenter) {
    std::lock_guard g(wiring().lock);
    wiring().presenter = std::move(presenter);
}

void DownloadBlockList::fail(const std::string& domain, int code) {
    auto self = shared_from_this();
    fnd::performOnMainThread([self, domain, code] {
        if (self->delegate) self->delegate->downloadFailedWithError(domain, code);
    }, false);
}

void DownloadBlockList::finish() {
    auto self = shared_from_this();
    fnd::performOnMainThread([self] {
        if (self->delegate) self->delegate->downloadFinished();
    }, false);
}

void DownloadBlockList::downloadBlockList(int type) {
    auto query = requestQuery(type);
    if (!query) return;
    reqType = type == 0 ? "default" : "harass";
    auto payload = base64Encoding(*query).value_or(std::string());
    auto self = shared_from_this();
    // A thread the app's background work counts, so that nothing outlives the app's end.
    fnd::Thread::detachNewThread([self, payload] { self->requestURLThread(payload); });
}

void DownloadBlockList::requestURLThread(const std::string& payload) {
    if (!requestDownloadURL(payload)) fail("Request download error", -1);
}

bool DownloadBlockList::requestDownloadURL(const std::string& payload) {
    net::URLRequest request(serviceURL() + "?para=" + payload, net::CachePolicy::ReloadIgnoringLocalCacheData, 15);
    net::URLResponse response;
    auto body = net::URLConnection::sendSynchronousRequest(request, &response);
    if (!body || !acceptReply(response.statusCode, *body)) return false;
    auto self = shared_from_this();
    fnd::performOnMainThread([self] { self->_updateFileConfirmation(); }, false);
    return true;
}

void DownloadBlockList::_updateFileConfirmation() {
    std::function<void(const std::shared_ptr<DownloadBlockList>&)> presenter;
    {
        std::lock_guard g(wiring().lock);
        presenter = wiring().presenter;
    }
    if (presenter) presenter(shared_from_this());
}

void DownloadBlockList::alertViewClickedButtonAtIndex(int index) {
    if (index != 1) return;
    auto self = shared_from_this();
    std::string address = strSpamAddress_;
    fnd::performOnMainThread([self, address] { self->downloadFile(address); }, false);
}

void DownloadBlockList::cancelConnection() {
    std::lock_guard g(lock_);
    connection_ = 0;
}

bool DownloadBlockList::isDownloading() const {
    std::lock_guard g(lock_);
    return connection_ != 0;
}

void DownloadBlockList::downloadFile(const std::string& address) {
    cancelConnection();
    std::uint64_t generation;
    {
        std::lock_guard g(lock_);
        generation = connection_ = ++generations_;
    }
    auto self = shared_from_this();
    fnd::Thread::detachNewThread([self, address, generation] {
        net::URLRequest request(address, net::CachePolicy::ReloadIgnoringLocalCacheData, 15);
        net::URLResponse response;
        net::Error error;
        auto body = net::URLConnection::sendSynchronousRequest(request, &response, &error);
        {
            std::lock_guard g(self->lock_);
            if (self->connection_ != generation) return;  // cancelled meanwhile
            self->connection_ = 0;
        }
        if (!body) {
            self->fail("Download error", -1);
            return;
        }
        // Decompressing and writing stay off the main thread, as the download did.
        if (self->installDownload(*body)) self->finish();
        else self->fail("Create file failed", -1);
    });
}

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
