/*
 * Asks a web service to judge an address and turns the reply into one of three verdicts.
 * safeURLRequest builds the request on the caller's thread, sendCheck sends it from a background
 * queue, verdictForReply reads the answer, and the completion gets the result on the main queue.
 * isFreshUser stands apart from this and uses a file as its flag.
 */
#include "Scanner/YKDataService.h"

#include <charconv>

#include "AppShell/ServiceHosts.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"
#include "Net/URLConnection.h"
#include "Net/URL.h"
#include "Net/URLRequest.h"
#include "Scanner/YKPathUtil.h"
#include "Scanner/YKSafeURLUtil.h"

namespace {

constexpr const char* kBoundary = "---------------------------7d83e2d7a141e";
constexpr double kTimeout = 30;

// A field that is a decimal integer and nothing else (spaces around it aside).
std::optional<long> integerField(std::string_view field) {
    const std::string text = fnd::text::trim(field);
    std::string_view digits = text;
    // from_chars accepts a minus sign but no plus, so a leading plus is dropped first: "+50" gives
    // 50.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An overflow sets ec, and trailing characters leave end short of the text, so "50x" is
    // refused and not read as 50.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::string YKDataService::checkURL() { return ServiceHosts::baseURL(ServiceHosts::Service::UrlSafety) + "/check_outchain.php"; }

namespace {

net::URLRequest requestFor(const std::string& urls, const std::string& md5Part) {
    const std::string marker = fnd::Bundle::main().settingString("UrlSafetyMarker");
    // With a digest of 32 hex digits, this keeps the last 8. The joined parts must keep their
    // order, as another order gives another digest.
    const std::string vk = YKSafeURLUtil::MD5(md5Part + "safe" + marker).substr(24);
    const std::pair<const char*, std::string> fields[] = {
        {"urls", urls}, {"product", "Zeredevarez"}, {"combo", "safe"}, {"v", "3"}, {"vk", vk}, {"mid", YKSafeURLUtil::user_mid()},
    };
    // Multipart delimiters are the boundary with two more hyphens in front, while the Content-Type
    // header names it without them.
    const std::string boundary = std::string("--") + kBoundary;
    std::string body = boundary + "\r\n";
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        body += std::string("Content-Disposition: form-data; name=\"") + fields[i].first + "\"\r\n\r\n";
        body += fields[i].second + "\r\n";
        // Each delimiter ends one field and opens the next; after the last field two extra hyphens
        // close the body.
        body += boundary + (i + 1 < std::size(fields) ? "\r\n" : "--\r\n");
    }
    net::URLRequest request(YKDataService::checkURL(), net::CachePolicy::UseProtocolCachePolicy, kTimeout);
    request.setHTTPMethod("POST");
    request.setValue(std::string("multipart/form-data; charset=UTF-8; boundary=") + kBoundary, "Content-Type");
    request.setHTTPBody(body);
    return request;
}

void sendCheck(net::URLRequest request, std::function<void(int verdict)> completion) {
    // A queue of its own for each check: checks do not wait for each other.
    fnd::DispatchQueue::create("com.halvern.urlsafety")->async([request = std::move(request), completion = std::move(completion)] {
        net::URLResponse response;
        const auto data = net::URLConnection::sendSynchronousRequest(request, &response);
        // With no data there is no reply to read, so the check counts as failed.
        const int verdict = data ? YKDataService::verdictForReply(
                                       response.statusCode, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))
                                 : YKDataService::kVerdictFailed;
        // sync holds the worker until the completion returns, which keeps the variables borrowed
        // by reference alive.
        fnd::DispatchQueue::main()->sync([&] { completion(verdict); });
    });
}

}  // namespace

net::URLRequest YKDataService::checkRequest(const std::string& address) {
    std::string md5Part;
    // URLNormalization hands back md5Part as a second result, so it has to run before requestFor.
    const std::string urls = YKSafeURLUtil::URLNormalization(address, md5Part);
    return requestFor(urls, md5Part);
}

net::URLRequest YKDataService::checkRequest(const net::URL& address) {
    std::string md5Part;
    const std::string urls = YKSafeURLUtil::URLNormalization(address, md5Part);
    return requestFor(urls, md5Part);
}

int YKDataService::verdictForReply(int status, std::string_view body) {
    if (status != 200 || !fnd::text::isValidUtf8(body)) return kVerdictFailed;
    const std::string text = fnd::text::trim(body);
    // Without a newline, find returns npos and substr takes the whole text. A first line of "a",
    // "50" and "b" with tabs between has the three fields needed and comes out dangerous.
    const auto fields = fnd::text::split(text.substr(0, text.find('\n')), "\t");
    if (text.empty() || fields.size() != 3) return kVerdictFailed;
    const auto judgement = integerField(fields[1]);
    // A field that is no integer gives an empty optional, which equals none of these numbers; like
    // an unlisted judgement such as 10, it falls through to failed.
    if (judgement == 0) return kVerdictSafe;
    if (judgement == 50 || judgement == 60 || judgement == 70) return kVerdictDangerous;
    return kVerdictFailed;
}

void YKDataService::safeURLRequest(const std::string& address, std::function<void(int verdict)> completion) {
    sendCheck(checkRequest(address), std::move(completion));
}

void YKDataService::safeURLRequest(const net::URL& address, std::function<void(int verdict)> completion) {
    sendCheck(checkRequest(address), std::move(completion));
}

bool YKDataService::isFreshUser() {
    const std::string folder = YKPathUtil::ZDBPathForLibraryResource("Zovizezez");
    const std::string file = folder + "/yk_config.plist";
    // The file's presence alone is the answer; the value written below is not read here.
    if (fnd::FileManager::fileExists(file)) return false;
    // Failures are no reason to bother the user: the tip shows again next time.
    fnd::FileManager::createDirectory(folder, true);
    // The folder has to exist before it can be marked and the file written into it.
    SysUtils::addSkipBackupAttributeToItemAtPath(folder);
    fnd::plist::writeXmlFile(file, fnd::Value(fnd::Dictionary{{"YK_UD_FRESH_USER", fnd::Value(std::string("0"))}}));
    return true;
}
