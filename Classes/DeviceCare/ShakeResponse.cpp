/*
 * Runs one request at a time and reports its end to the delegate. startRequest builds the
 * parameter and requestShakeResult opens the connection through a relay and starts a timer; the
 * reply gathers in responseData_ until finished() parses it. A failure or the timer ends the
 * request through cancelConnection, which resets all the shared request state. The win, no-win and
 * no-activity calls are separate and come only through dealWithWinningInfo.
 */
#include "DeviceCare/ShakeResponse.h"

#include <algorithm>
#include <cctype>

#include "AppShell/CustomDevice.h"
#include "AppShell/ServiceHosts.h"
#include "AppShell/String+Encryption.h"
#include "AppShell/SysUtils.h"
#include "Crypto/Digest.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/Timer.h"
#include "Net/URLConnection.h"
#include "UI/Application.h"
#include "UI/Device.h"

// The connection's callbacks, passed on while the client still waits for them.
struct ShakeResponse::Relay : net::URLConnectionDelegate {
    // Not owned. Set to null when the request ends or is cancelled, so a late callback finds no
    // client and is dropped.
    ShakeResponse* client = nullptr;
    void didReceiveData(net::URLConnection&, const fnd::Data& data) override {
        if (client) client->received(data);
    }
    void didFinishLoading(net::URLConnection&) override {
        if (client) client->finished();
    }
    void didFailWithError(net::URLConnection&, const net::Error&) override {
        if (client) client->failed();
    }
};

ShakeResponse::ShakeResponse() = default;

ShakeResponse::~ShakeResponse() {
    delegate_ = nullptr;
    // Cuts the relay and stops the timer, both of which hold a plain pointer to this object.
    cancelConnection();
}

std::string ShakeResponse::queryText(const std::string& id, const std::string& myVer, const std::string& machineId,
                                     const std::string& tokenPrefix, const std::string& tokenSuffix) {
    const std::string version = std::to_string(kInterfaceVersion);
    // The five values are joined without separators, so their order is part of the digest and
    // changing it changes the token.
    const std::string inner = crypto::md5Hex(std::string(kProduct) + id + version + myVer + machineId);
    const std::string token = crypto::md5Hex(tokenPrefix + inner + tokenSuffix);
    return "Pdt=" + std::string(kProduct) + "&Id=" + id + "&UiVer=" + version + "&MyVer=" + myVer +
           "&MachineId=" + machineId + "&Token=" + token;
}

std::string ShakeResponse::devicePara() {
    auto& bundle = fnd::Bundle::main();
    std::string id = SysUtils::uniqueIdentifier();
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string machine = CustomDevice::devicePlatform() + "_" + ui::Device::currentDevice().systemVersion();
    const std::string query = queryText(id, bundle.shortVersionString(), machine, bundle.settingString("PrizeDrawTokenPrefix"),
                                        bundle.settingString("PrizeDrawTokenSuffix"));
    // If encoding gives nothing the parameter is empty, and startRequest still sends the request
    // with it.
    return base64Encoding(query).value_or(std::string());
}

std::string ShakeResponse::baseAddress() { return ServiceHosts::baseURL(ServiceHosts::Service::PrizeDraw) + "/lottery/"; }

void ShakeResponse::startRequest() {
    cancelConnection();
    requestShakeResult(devicePara());
}

void ShakeResponse::requestShakeResult(const std::string& para) {
    // Repeated here because this method can also be called directly, without startRequest.
    cancelConnection();
    net::URLRequest request(baseAddress() + "?para=" + para, net::CachePolicy::ReloadIgnoringLocalCacheData, kTimeout);
    request.setHTTPMethod("GET");
    relay_ = std::make_shared<Relay>();
    // Set before the connection is made, so that even an early callback finds its client.
    relay_->client = this;
    connection_ = net::URLConnection::connectionWithRequest(request, relay_);
    // Runs beside the request's own limit of the same length. If the timer fires first the
    // delegate gets requestTimeout; if the connection reports an error first, it gets
    // requestFailed and the timer is stopped.
    timer_ = fnd::Timer::scheduledTimer(kTimeout, false, [this](fnd::Timer&) { timedOut(); });
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    connecting_ = true;
}

// Tells the delegate nothing, and may be called with no request running, since each pointer is
// checked first.
void ShakeResponse::cancelConnection() {
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    connecting_ = false;
    responseData_.clear();
    if (timer_) timer_->invalidate();
    timer_.reset();
    // Done before the connection is cancelled, so a callback raised by the cancelling goes
    // nowhere.
    if (relay_) relay_->client = nullptr;
    relay_.reset();
    if (connection_) connection_->cancel();
    connection_.reset();
}

void ShakeResponse::received(const fnd::Data& data) {
    // The body may arrive in several pieces, which are appended in order and read only once
    // loading has finished.
    if (!data.empty()) responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void ShakeResponse::finished() {
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    connecting_ = false;
    // Stopped before the delegate hears anything, so a finished request cannot time out
    // afterwards.
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (relay_) relay_->client = nullptr;
    connection_.reset();
    // A reply without a body counts as a failure and leaves the previous winningInfo_ in place.
    if (responseData_.empty()) {
        if (delegate_) delegate_->requestFailed();
        return;
    }
    parseResult();
}

void ShakeResponse::failed() {
    // Comes before the delegate call, so a delegate that starts a new request from requestFailed
    // does not have it cancelled here.
    cancelConnection();
    if (delegate_) delegate_->requestFailed();
}

void ShakeResponse::timedOut() {
    cancelConnection();
    if (delegate_) delegate_->requestTimeout();
}

void ShakeResponse::parseResult() {
    const std::string body(responseData_.begin(), responseData_.end());
    // The body has been copied and the buffer is emptied before the delegate runs, so nothing of
    // this reply is left for a request begun inside the callback.
    responseData_.clear();
    winningInfo_ = WinningInfo::fromReply(body, fnd::Clock::now());
    if (delegate_) delegate_->shakeResponse(*this, *winningInfo_);
}

// Works on the info passed in, not on winningInfo_. A code other than the three tested makes no
// call at all.
void ShakeResponse::dealWithWinningInfo(const WinningInfo& info) {
    if (!delegate_) return;
    if (info.retCode == WinningInfo::kWon) delegate_->didWinningActivity();
    else if (info.retCode == WinningInfo::kNotWon) delegate_->notWinningActivity();
    else if (info.retCode == 0) delegate_->noActivity();
}
