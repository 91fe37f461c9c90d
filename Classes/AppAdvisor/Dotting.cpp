/*
 * Builds a statistics URL from an application identifier and requests it in the background. dot
 * takes the address from pingURL, which wraps the text of pingText in Base64, and hands the
 * finished request to a global queue; nothing is kept between calls.
 */
#include "AppAdvisor/Dotting.h"

#include "AppShell/FeatureCount.h"
#include "AppShell/ServiceHosts.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Base64.h"
#include "Foundation/Bundle.h"
#include "Foundation/DispatchQueue.h"
#include "Net/URLConnection.h"

namespace {
constexpr std::int32_t kDottingChannel = 102478;
}

std::string Dotting::pingText(std::int32_t appId) {
    return "Action=rera&Imei=" + SysUtils::uniqueIdentifier() + "&UiVersion=" + std::to_string(FeatureCount::kUIVersion) +
           "&Channel=" + std::to_string(kDottingChannel) + "&MyVersion=" + fnd::Bundle::main().shortVersionString() +
           "&Data=%" + std::to_string(appId) + ",1";
}

std::string Dotting::pingURL(std::int32_t appId) {
    return ServiceHosts::baseURL(ServiceHosts::Service::Statistics) + "/index.php?para=" + encodeBase64(pingText(appId));
}

std::string Dotting::encodeBase64(const std::string& text) { return fnd::base64Encode(text); }

std::string Dotting::decodeBase64(const std::string& text) {
    // Text that does not decode gives an empty string, the same answer as empty text.
    auto bytes = fnd::base64Decode(text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void Dotting::dot(std::int32_t appId) {
    net::URLRequest request(pingURL(appId), net::CachePolicy::ReloadIgnoringLocalCacheData, kLimitSeconds);
    // The request is captured by value, because dot may have returned before the block runs.
    fnd::DispatchQueue::global()->async([request] { net::URLConnection::sendSynchronousRequest(request); });
}
