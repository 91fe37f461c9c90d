#include "Microblog/MicroblogService.h"

#include <random>

#include "Foundation/Clock.h"
#include "Foundation/Text.h"
#include "Kit/FormReader.h"
#include "Net/JSON.h"
#include "Net/URLEscape.h"

namespace svc {

namespace {

constexpr double kCodeLifetime = 600;
constexpr std::size_t kMaxWeight = 140;

std::string randomToken(std::size_t length) {
    static std::mutex lock;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard g(lock);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back("0123456789abcdef"[random() % 16]);
    return out;
}

// The raw query's parameters, percent-decoded; an undecodable one is left out.
std::map<std::string, std::string> queryOf(const RecordedRequest& r) {
    std::map<std::string, std::string> out;
    for (const std::string& part : fnd::text::split(r.rawQuery, "&")) {
        const auto eq = part.find('=');
        auto v = net::removingPercentEscapes(eq == std::string::npos ? std::string() : part.substr(eq + 1));
        if (v) out[part.substr(0, eq)] = *v;
    }
    return out;
}

Reply json(const fnd::Value& v, int status = 200) {
    Reply r = Reply::text(net::JSON::stringify(v), status);
    r.contentType = "application/json; charset=utf-8";
    return r;
}

// The service counts a text as the app does: a character of three UTF-8 bytes weighs one, any
// other half, rounded up.
std::size_t weightOf(const std::string& text) {
    std::size_t halves = 0;
    for (char16_t u : fnd::text::toUtf16(text)) halves += (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) ? 2 : 1;
    return (halves + 1) / 2;
}

}  // namespace

std::string MicroblogService::errorText(int code) {
    switch (code) {
        case 20012: return "text too long, please input text less than 140 characters!";
        case 20017: return "pic is empty";
        case 20019: return "repeat content!";
        case 21325: return "invalid_grant";
        case 21327: return "expired_token";
        case 21330: return "access_denied";
        case 21332: return "invalid_access_token";
        default: return "error " + std::to_string(code);
    }
}

Reply MicroblogService::error(int code) {
    fnd::Value v;
    v.set("error", errorText(code));
    v.set("error_code", code);
    v.set("request", "/");
    return json(v, code == 21327 || code == 21332 ? 403 : 400);
}

MicroblogService::MicroblogService(std::string appKey, std::string appSecret, std::string redirectURI)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)), redirectURI_(std::move(redirectURI)) {
    auto failed = [this]() -> std::optional<Reply> {
        auto f = fail_.take();
        if (!f) return std::nullopt;
        switch (f->kind) {
            case Failure::Kind::NoReply: return Reply::cutShort();
            case Failure::Kind::Corrupt: return Reply::text("{\"error\":", 200);
            case Failure::Kind::Code: return error(f->code);
        }
        return std::nullopt;
    };
    auto route = [failed](auto answer) {
        return [failed, answer](const RecordedRequest& r) {
            if (auto f = failed()) return *f;
            return answer(r);
        };
    };
    on("GET", "/oauth2/authorize", route([this](const RecordedRequest& r) { return authorize(r); }));
    on("POST", "/oauth2/access_token", route([this](const RecordedRequest& r) { return accessToken(r); }));
    on("POST", "/2/statuses/update.json", route([this](const RecordedRequest& r) { return post(r, false); }));
    on("POST", "/2/statuses/upload.json", route([this](const RecordedRequest& r) { return post(r, true); }));
    on("", "/oauth2/revokeoauth2", route([this](const RecordedRequest& r) { return revoke(r); }));
}

MicroblogService::~MicroblogService() { stop(); }

Reply MicroblogService::authorize(const RecordedRequest& r) {
    auto q = queryOf(r);
    Reply page;
    page.contentType = "text/html; charset=utf-8";
    if (q["client_id"] != appKey_ || q["redirect_uri"] != redirectURI_) {
        page.status = 400;
        page.body = "<html><head><title>授权失败</title></head><body><p>应用的授权信息有误（invalid_client 或 "
                    "redirect_uri_mismatch），请与应用的开发者联系。</p></body></html>";
        return page;
    }
    const std::string code = randomToken(32);
    {
        std::lock_guard g(mutex_);
        codes_[code] = fnd::Clock::now().adding(kCodeLifetime);
    }
    const std::string sep = redirectURI_.find('?') == std::string::npos ? "?" : "&";
    const std::string allow = redirectURI_ + sep + "code=" + code;
    const std::string cancel = redirectURI_ + sep +
                               "error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_description=user%20denied%20your%20request.&error_code=21330";
    page.body = "<html><head><title>微博授权</title></head><body><p>应用请求读取你的公开资料，并以你的名义发布微博。</p>"
                "<a href=\"" + fnd::text::escapeMarkup(allow) + "\">授权</a><a href=\"" + fnd::text::escapeMarkup(cancel) + "\">取消</a></body></html>";
    return page;
}

Reply MicroblogService::accessToken(const RecordedRequest& r) {
    auto form = parseUrlEncodedForm(r.body);
    if (!form) return error(21325);
    auto& f = *form;
    std::lock_guard g(mutex_);
    auto code = codes_.find(f["code"]);
    const bool good = f["client_id"] == appKey_ && f["client_secret"] == appSecret_ && f["grant_type"] == "authorization_code" &&
                      f["redirect_uri"] == redirectURI_ && code != codes_.end() && code->second > fnd::Clock::now();
    if (code != codes_.end()) codes_.erase(code);  // a code is good once
    if (!good) return error(21325);
    const std::string token = "2.00" + randomToken(28);
    tokens_[token] = Token{fnd::Clock::now().adding(kTokenLifetime), false};
    fnd::Value v;
    v.set("access_token", token);
    v.set("remind_in", std::to_string(std::int64_t(kTokenLifetime)));
    v.set("expires_in", std::int64_t(kTokenLifetime));
    v.set("uid", kUid);
    return json(v);
}

int MicroblogService::tokenError(const std::string& token) const {
    auto t = tokens_.find(token);
    if (t == tokens_.end() || t->second.revoked) return 21332;
    if (t->second.expires <= fnd::Clock::now()) return 21327;
    return 0;
}

Reply MicroblogService::post(const RecordedRequest& r, bool withPicture) {
    std::map<std::string, std::string> fields;
    MicroblogPost p;
    if (withPicture) {
        auto parts = parseMultipartForm(r.body, r.header("Content-Type"));
        if (!parts) return error(21332);
        for (auto& part : *parts) {
            if (part.name == "pic") {
                p.pictureType = part.contentType.empty() ? "application/octet-stream" : part.contentType;
                p.pictureBytes = part.data.size();
            } else {
                fields[part.name] = part.data;
            }
        }
        if (p.pictureType.empty() || p.pictureBytes == 0) return error(20017);
    } else {
        auto form = parseUrlEncodedForm(r.body);
        if (!form) return error(21332);
        fields = std::move(*form);
    }
    std::lock_guard g(mutex_);
    if (int e = tokenError(fields["access_token"])) return error(e);
    p.text = fields["status"];
    if (p.text.empty() || weightOf(p.text) > kMaxWeight) return error(20012);
    if (!posts_.empty() && posts_.back().text == p.text) return error(20019);
    p.id = nextId_++;
    p.uid = kUid;
    p.when = fnd::Clock::now();
    posts_.push_back(p);
    fnd::Value v;
    v.set("id", p.id);
    v.set("text", p.text);
    v.set("created_at", std::int64_t(p.when.unixTime()));
    return json(v);
}

Reply MicroblogService::revoke(const RecordedRequest& r) {
    auto q = queryOf(r);
    std::string token = q["access_token"];
    if (token.empty())
        if (auto form = parseUrlEncodedForm(r.body)) token = (*form)["access_token"];
    std::lock_guard g(mutex_);
    if (int e = tokenError(token)) return error(e);
    tokens_[token].revoked = true;
    fnd::Value v;
    v.set("result", "true");
    return json(v);
}

void MicroblogService::expireTokens() {
    std::lock_guard g(mutex_);
    for (auto& [token, t] : tokens_) t.expires = fnd::Clock::now();
}

std::vector<MicroblogPost> MicroblogService::posts() const {
    std::lock_guard g(mutex_);
    return posts_;
}

std::size_t MicroblogService::validTokenCount() const {
    std::lock_guard g(mutex_);
    std::size_t n = 0;
    for (auto& [token, t] : tokens_) n += tokenError(token) == 0;
    return n;
}

}  // namespace svc
