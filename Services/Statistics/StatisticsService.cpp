#include "Statistics/StatisticsService.h"

#include <charconv>

#include "Crypto/Base64.h"

namespace svc {

namespace {
bool takePrefix(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}

std::string_view takeUntil(std::string_view& s, std::string_view stop) {
    auto at = s.find(stop);
    std::string_view out = s.substr(0, at);
    s.remove_prefix(at == std::string_view::npos ? s.size() : at);
    return out;
}

std::optional<std::int32_t> number(std::string_view s) {
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<StatisticsUpload> StatisticsService::decode(std::string_view rawPara) {
    auto bytes = crypto::base64Decode(rawPara);
    if (!bytes) return std::nullopt;
    StatisticsUpload u;
    u.text.assign(bytes->begin(), bytes->end());
    std::string_view s = u.text;
    if (!takePrefix(s, "Action=log&Imei=")) return std::nullopt;
    u.imei = std::string(takeUntil(s, "&"));
    if (!takePrefix(s, "&UiVersion=")) return std::nullopt;
    auto ui = number(takeUntil(s, "&"));
    if (!ui) return std::nullopt;
    u.uiVersion = *ui;
    if (!takePrefix(s, "&MyVersion=")) return std::nullopt;
    u.appVersion = std::string(takeUntil(s, "&"));
    if (!takePrefix(s, "&Data=")) return std::nullopt;
    std::string_view data = takeUntil(s, "&OsVersion=");
    if (!takePrefix(s, "&OsVersion=")) return std::nullopt;
    u.osVersion = std::string(s);
    while (!data.empty()) {
        if (!takePrefix(data, "%")) return std::nullopt;
        auto id = number(takeUntil(data, ","));
        if (!id || !takePrefix(data, ",")) return std::nullopt;
        auto value = number(takeUntil(data, "%"));
        if (!value) return std::nullopt;
        u.entries.emplace_back(*id, *value);
    }
    if (u.entries.empty()) return std::nullopt;
    return u;
}

std::optional<DownloadPing> StatisticsService::decodePing(std::string_view rawPara) {
    auto bytes = crypto::base64Decode(rawPara);
    if (!bytes) return std::nullopt;
    DownloadPing p;
    p.text.assign(bytes->begin(), bytes->end());
    std::string_view s = p.text;
    if (!takePrefix(s, "Action=rera&Imei=")) return std::nullopt;
    p.imei = std::string(takeUntil(s, "&"));
    if (!takePrefix(s, "&UiVersion=")) return std::nullopt;
    auto ui = number(takeUntil(s, "&"));
    if (!ui || !takePrefix(s, "&Channel=")) return std::nullopt;
    auto channel = number(takeUntil(s, "&"));
    if (!channel || !takePrefix(s, "&MyVersion=")) return std::nullopt;
    p.appVersion = std::string(takeUntil(s, "&"));
    if (!takePrefix(s, "&Data=%")) return std::nullopt;
    auto id = number(takeUntil(s, ","));
    if (!id || s != ",1") return std::nullopt;
    p.uiVersion = *ui;
    p.channel = *channel;
    p.appId = *id;
    return p;
}

StatisticsService::StatisticsService() {
    on("GET", "/index.php", [this](const RecordedRequest& req) {
        // Exactly one query key, "para", read from the raw query.
        std::string_view q = req.rawQuery;
        std::optional<StatisticsUpload> upload;
        std::optional<DownloadPing> ping;
        if (q.substr(0, 5) == "para=" && q.find('&') == std::string_view::npos) {
            upload = decode(q.substr(5));
            if (!upload) ping = decodePing(q.substr(5));
        }
        std::lock_guard lock(mutex_);
        if (ping) {
            pings_.push_back(*ping);
            return Reply::text(reply_);
        }
        if (!upload) {
            ++refused_;
            return Reply::text("bad request", 400);
        }
        uploads_.push_back(*upload);
        return Reply::text(reply_);
    });
}

StatisticsService::~StatisticsService() { stop(); }

void StatisticsService::setReplyText(std::string text) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(text);
}

std::vector<StatisticsUpload> StatisticsService::uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::vector<DownloadPing> StatisticsService::downloadPings() const {
    std::lock_guard lock(mutex_);
    return pings_;
}

std::size_t StatisticsService::refusedCount() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

}  // namespace svc
