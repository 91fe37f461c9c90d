/*
 * Carries out one blocking HTTP exchange for the request classes built on it and shapes the
 * results the client makes itself. A subclass builds the URL, passes it to send and parses the
 * body that comes back.
 */
#include "ContactsBackup/DSNetworkAPI.h"

#include <limits>

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/RequestURL.h"
#include "Net/URLConnection.h"

bool DSNetworkAPI::hadLogin() { return AccountLoginState::hadLogin(); }

std::string DSNetworkAPI::getMoney() { return backupParameterKey(); }

std::optional<DSNetworkAPI::Reply> DSNetworkAPI::send(const std::string& url, const fnd::Data* body) {
    net::URLRequest request(url, net::CachePolicy::ReloadIgnoringLocalCacheData, kTimeout);
    request.setMaxReplyBytes(backupurl::kMaxReplyBytes);
    if (body) {
        request.setHTTPMethod("POST");
        request.setValue("application/octet-stream", "content-type");
        request.setHTTPBody(*body);
    }
    net::URLResponse response;
    auto data = net::URLConnection::sendSynchronousRequest(request, &response);
    // An empty body counts as no reply, so callers never parse zero bytes.
    if (!data || data->empty() || response.statusCode < 200 || response.statusCode > 299) return std::nullopt;
    return Reply{std::move(*data)};
}

DSNetworkResult DSNetworkAPI::clientResult(std::int32_t code, std::int32_t networkUsage) {
    DSNetworkResult r;
    r.code = code;
    r.desc = backupcode::description(code);
    r.networkUsage = networkUsage;
    return r;
}

std::int32_t DSNetworkAPI::usage(std::size_t bytes) {
    // Clamped, since a plain cast could turn a large count negative: 3,000,000,000 bytes count as
    // 2,147,483,647.
    return bytes > std::size_t(std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                          : std::int32_t(bytes);
}
