#include "BlockList/BlockListService.h"

#include <nlohmann/json.hpp>

#include "AppShell/Data+md5.h"
#include "AppShell/GZipUtils.h"
#include "AppShell/String+MD5.h"
#include "Crypto/Base64.h"
#include "Foundation/Bundle.h"
#include "Foundation/Text.h"

namespace svc {

std::optional<BlockListQuery> BlockListService::decode(std::string_view rawPara) {
    auto bytes = crypto::base64Decode(rawPara);
    if (!bytes) return std::nullopt;
    BlockListQuery q;
    q.text.assign(bytes->begin(), bytes->end());
    auto tokenAt = q.text.rfind("&Token=");
    if (tokenAt == std::string::npos) return std::nullopt;
    std::string signedPart = q.text.substr(0, tokenAt);
    q.token = q.text.substr(tokenAt + 7);
    std::string_view rest = signedPart;
    auto take = [&rest](std::string_view key, std::string& out) {
        if (rest.substr(0, key.size()) != key) return false;
        rest.remove_prefix(key.size());
        auto amp = rest.find('&');
        out = std::string(rest.substr(0, amp));
        rest.remove_prefix(amp == std::string_view::npos ? rest.size() : amp + 1);
        return true;
    };
    if (!take("Id=", q.id) || !take("UiVer=", q.uiVersion) || !take("MyVer=", q.appVersion) || !take("Area=", q.area) ||
        !take("CheckSum=", q.checkSum) || !take("Type=", q.type) || !rest.empty())
        return std::nullopt;
    const auto& b = fnd::Bundle::main();
    using fnd::text::toLower;
    std::string expected = toLower(md5String(b.settingString("kBlockListTokenPrefix") + toLower(md5String(signedPart)) +
                                             b.settingString("kBlockListTokenSuffix")));
    q.tokenValid = q.token == expected;
    return q;
}

BlockListService::BlockListService() {
    auto check = [this](const RecordedRequest& r) {
        auto q = decode(r.queryValue("para"));
        std::lock_guard g(mutex_);
        last_ = q;
        if (!q || !q->tokenValid || (q->type != "default" && q->type != "harass"))
            return Reply::text(R"({"retcode":1,"msg":"bad request"})");
        nlohmann::json reply{{"retcode", 0},
                             {"checksum", md5(fnd::Data(file_.begin(), file_.end()))},
                             {"url", baseURL() + "/download/spam.dat.gz"}};
        return Reply::text(reply.dump());
    };
    on("GET", "/updateBlockList", check);
    on("GET", "/updateBlockList.php", check);
    on("GET", "/download/spam.dat.gz", [this](const RecordedRequest&) {
        std::lock_guard g(mutex_);
        ++downloads_;
        if (override_) return Reply::bytes(*override_);
        auto gz = GZipUtils::GZipCompressData(fnd::Data(file_.begin(), file_.end()));
        return Reply::bytes(std::string(gz.begin(), gz.end()));
    });
}

BlockListService::~BlockListService() { stop(); }

void BlockListService::setFile(std::string bytes) {
    std::lock_guard g(mutex_);
    file_ = std::move(bytes);
}

void BlockListService::setDownloadOverride(std::optional<std::string> bytes) {
    std::lock_guard g(mutex_);
    override_ = std::move(bytes);
}

std::size_t BlockListService::downloadCount() const {
    std::lock_guard g(mutex_);
    return downloads_;
}

std::optional<BlockListQuery> BlockListService::lastQuery() const {
    std::lock_guard g(mutex_);
    return last_;
}

}  // namespace svc
