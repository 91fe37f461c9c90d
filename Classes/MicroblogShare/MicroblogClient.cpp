#include "MicroblogShare/MicroblogClient.h"

#include "AppShell/ServiceHosts.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "MicroblogShare/MicroblogAuthorizeViewController.h"
#include "Net/JSON.h"
#include "Net/URLConnection.h"
#include "Net/URLEscape.h"
#include "UI/Image.h"

namespace {

constexpr double kMicroblogTimeout = 30;
// The service's error codes about the authorisation.
constexpr std::int64_t kExpiredToken = 21327;
constexpr std::int64_t kRefused = 21330;

std::string serviceURL(const std::string& path) { return ServiceHosts::baseURL(ServiceHosts::Service::Microblog) + path; }

// The value of a query parameter of an address, percent-decoded; empty when absent.
std::string queryValue(const std::string& url, const std::string& key) {
    const auto q = url.find('?');
    if (q == std::string::npos) return {};
    for (const std::string& part : fnd::text::split(url.substr(q + 1), "&")) {
        const auto eq = part.find('=');
        if (part.substr(0, eq) == key && eq != std::string::npos)
            return net::removingPercentEscapes(part.substr(eq + 1)).value_or("");
    }
    return {};
}

// The reply's JSON object, or an empty one.
fnd::Value replyOf(const std::optional<fnd::Data>& data) {
    if (!data) return fnd::Value(fnd::Dictionary{});
    auto v = net::JSON::parse(fnd::textOf(*data));
    return v && v->isDictionary() ? *v : fnd::Value(fnd::Dictionary{});
}

}  // namespace

MicroblogClient::MicroblogClient(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)) {}

MicroblogClient::~MicroblogClient() {
    if (page_) {
        page_->detach();
        page_->close();
    }
}

std::shared_ptr<MicroblogClient> MicroblogClient::withBundleSettings() {
    auto& b = fnd::Bundle::main();
    auto c = std::make_shared<MicroblogClient>(b.settingString("MicroblogAppKey"), b.settingString("MicroblogAppSecret"));
    c->setRedirectURI(b.settingString("MicroblogRedirectURI"));
    return c;
}

std::string MicroblogClient::authorizationPath() {
    return fnd::path::join(fnd::path::join(fnd::Sandbox::library(), "Configuration"), "MicroblogAuthorization.plist");
}

fnd::Value MicroblogClient::stored() const {
    auto v = fnd::plist::readFile(authorizationPath());
    if (!v || !(*v)["access_token"].isString() || (*v)["access_token"].asString().empty()) return fnd::Value();
    return *v;
}

void MicroblogClient::store(const std::string& token, const std::string& uid, double expiresIn) {
    fnd::Value v;
    v.set("access_token", token);
    v.set("uid", uid);
    v.set("expires", fnd::Clock::now().adding(expiresIn));
    v.set("app_key", appKey_);
    auto xml = fnd::plist::toXml(v);
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(authorizationPath()));
    if (xml) fnd::FileManager::writeOwnerOnlyFile(authorizationPath(), fnd::bytesOf(*xml));
}

void MicroblogClient::forget() { fnd::FileManager::removeItem(authorizationPath()); }

bool MicroblogClient::isLoggedIn() const {
    const fnd::Value v = stored();
    return !v.isNull() && v["app_key"].asString("") == appKey_ && v["expires"].asDate() > fnd::Clock::now();
}

bool MicroblogClient::isAuthorizeExpired() const {
    const fnd::Value v = stored();
    return !v.isNull() && v["expires"].asDate() <= fnd::Clock::now();
}

std::string MicroblogClient::userID() const { return stored()["uid"].asString(""); }

std::string MicroblogClient::authorizeURL() const {
    return serviceURL("/oauth2/authorize") + "?client_id=" + net::percentEscapeComponent(appKey_) +
           "&redirect_uri=" + net::percentEscapeComponent(redirectURI_) + "&response_type=code&display=mobile";
}

void MicroblogClient::logIn() {
    if (isLoggedIn()) {
        if (delegate_) delegate_->engineAlreadyLoggedIn(*this);
        return;
    }
    if (page_) return;
    page_ = std::make_shared<MicroblogAuthorizeViewController>(this);
    page_->show();
}

void MicroblogClient::closePage() {
    if (!page_) return;
    auto page = std::move(page_);
    page->detach();
    page->close();
}

void MicroblogClient::authorizePageFailed(MicroblogAuthorizeFailure failure) {
    closePage();
    if (delegate_) delegate_->engineDidFailToLogIn(*this, failure);
}

void MicroblogClient::authorizePageFinished(const std::string& redirectedURL) {
    closePage();
    const std::string code = queryValue(redirectedURL, "code");
    if (code.empty()) {
        const bool refused = fnd::text::integerValue(queryValue(redirectedURL, "error_code")) == kRefused;
        if (delegate_) delegate_->engineDidFailToLogIn(*this, refused ? MicroblogAuthorizeFailure::RefusedOrIncomplete : MicroblogAuthorizeFailure::Other);
        return;
    }
    net::URLRequest request(serviceURL("/oauth2/access_token"), net::CachePolicy::ReloadIgnoringLocalCacheData, kMicroblogTimeout);
    request.setFormFields({{"client_id", appKey_}, {"client_secret", appSecret_}, {"grant_type", "authorization_code"},
                           {"code", code}, {"redirect_uri", redirectURI_}});
    std::weak_ptr<MicroblogClient> weak = weak_from_this();
    net::URLConnection::sendAsynchronousRequest(request, [weak](const net::URLResponse& r, const std::optional<fnd::Data>& data, const net::Error*) {
        auto self = weak.lock();
        if (!self) return;
        const fnd::Value reply = replyOf(data);
        const std::string token = reply["access_token"].asString("");
        if (r.statusCode != 200 || token.empty()) {
            if (self->delegate_) self->delegate_->engineDidFailToLogIn(*self, MicroblogAuthorizeFailure::RefusedOrIncomplete);
            return;
        }
        self->store(token, reply["uid"].asString(""), double(reply["expires_in"].asInt(86400)));
        if (self->delegate_) self->delegate_->engineDidLogIn(*self);
    });
}

bool MicroblogClient::authorisationError(std::int64_t code) {
    if (code == kExpiredToken) {
        forget();
        if (delegate_) delegate_->engineAuthorizeExpired(*this);
        return true;
    }
    // 21314 to 21319 and 21332: the token is unknown, withdrawn or otherwise no good.
    if ((code >= 21314 && code <= 21319) || code == 21332) {
        forget();
        if (delegate_) delegate_->engineNotAuthorized(*this);
        return true;
    }
    return false;
}

void MicroblogClient::logOut() {
    const std::string token = stored()["access_token"].asString("");
    if (token.empty()) {
        if (delegate_) delegate_->engineDidLogOut(*this);
        return;
    }
    net::URLRequest request(serviceURL("/oauth2/revokeoauth2"), net::CachePolicy::ReloadIgnoringLocalCacheData, kMicroblogTimeout);
    request.setFormFields({{"access_token", token}});
    std::weak_ptr<MicroblogClient> weak = weak_from_this();
    net::URLConnection::sendAsynchronousRequest(request, [weak](const net::URLResponse& r, const std::optional<fnd::Data>& data, const net::Error*) {
        auto self = weak.lock();
        if (!self) return;
        const fnd::Value reply = replyOf(data);
        // A token the service no longer knows is as good as withdrawn.
        const std::int64_t code = reply["error_code"].asInt(0);
        if ((r.statusCode == 200 && reply["result"].asString("") == "true") || code == kExpiredToken || code == 21332) {
            self->forget();
            if (self->delegate_) self->delegate_->engineDidLogOut(*self);
            return;
        }
        if (self->delegate_) self->delegate_->engineDidFailToLogOut(*self);
    });
}

void MicroblogClient::sendWeibo(const std::string& text, std::shared_ptr<const ui::Image> picture) {
    const std::string token = stored()["access_token"].asString("");
    if (token.empty()) {
        if (delegate_) delegate_->engineNotAuthorized(*this);
        return;
    }
    net::URLRequest request(serviceURL(picture ? "/2/statuses/upload.json" : "/2/statuses/update.json"),
                            net::CachePolicy::ReloadIgnoringLocalCacheData, kMicroblogTimeout);
    if (picture) {
        const auto jpeg = picture->jpegData(0.8);
        request.setMultipartBody({{"access_token", "", "", fnd::bytesOf(token)},
                                  {"status", "", "", fnd::bytesOf(text)},
                                  {"pic", "pic.jpg", "image/jpeg", fnd::Data(jpeg.begin(), jpeg.end())}});
    } else {
        request.setFormFields({{"access_token", token}, {"status", text}});
    }
    std::weak_ptr<MicroblogClient> weak = weak_from_this();
    net::URLConnection::sendAsynchronousRequest(request, [weak](const net::URLResponse& r, const std::optional<fnd::Data>& data, const net::Error*) {
        auto self = weak.lock();
        if (!self) return;
        const fnd::Value reply = replyOf(data);
        if (r.statusCode == 200 && reply.contains("id")) {
            if (self->delegate_) self->delegate_->engineDidSucceedToPost(*self);
            return;
        }
        if (self->authorisationError(reply["error_code"].asInt(0))) return;
        if (self->delegate_) self->delegate_->engineDidFailToPost(*self, reply["error"].asString(""));
    });
}
