/*
 * Deletes backups on the service, one record or several to a request. Both public calls only build
 * a URL and leave the rest to deleted, which sends it, reads the reply's code and fills in the
 * result. The single deletion follows the account kind and keeps the service's description; the
 * other drops it.
 */
#include "ContactsBackup/DSNetworkAPIDelete.h"

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"
#include "Foundation/Text.h"

namespace {
// A deletion's reply: nothing without a code.
std::optional<Response> read(const fnd::Data& body) {
    ResponseParser parser;
    parser.parse(body);
    return parser.getResult();
}
}  // namespace

std::optional<DSNetworkResult> DSNetworkAPIDelete::deleted(const RequestURL& url, bool withDesc) {
    // A URL that could not be built gives a result with the client's own code, while a missing
    // reply gives nothing, so callers can tell the two apart.
    if (!url) return clientResult(backupcode::kRefused);
    auto reply = send(*url);
    if (!reply) return std::nullopt;
    auto response = read(reply->body);
    if (!response) return std::nullopt;
    DSNetworkResult result;
    result.code = response->retcode;
    if (withDesc) result.desc = response->desc;
    result.networkUsage = usage(reply->body.size());
    return result;
}

std::optional<DSNetworkResult> DSNetworkAPIDelete::deleteType(int type, const std::string& recordID) {
    const std::string t = std::to_string(type);
    const RequestURL url = AccountLoginState::usesLegacyCredentials()
                               ? multiServiceDeleteRequestURL(AccountLoginState::account(),
                                                              AccountLoginState::passwordHash(), t, recordID)
                               : deleteV2RequestURL(t, recordID);
    return deleted(url, true);
}

std::optional<DSNetworkResult> DSNetworkAPIDelete::deleteTypes(const std::vector<int>& types,
                                                               const std::vector<std::string>& recordIDs) {
    std::vector<std::string> typeTexts;
    for (int t : types) typeTexts.push_back(std::to_string(t));
    // Both lists keep the caller's order and are not checked for equal length: types {1, 8} with
    // records {"15", "22"} go out as "1,8" and "15,22".
    return deleted(deleteV2RequestURL(fnd::text::join(typeTexts, ","), fnd::text::join(recordIDs, ",")), false);
}
