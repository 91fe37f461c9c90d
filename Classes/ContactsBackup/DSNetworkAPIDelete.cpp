#include "ContactsBackup/DSNetworkAPIDelete.h"

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"
#include "Foundation/Text.h"

std::optional<DSNetworkResult> DSNetworkAPIDelete::deleteType(int type, const std::string& recordID) {
    const std::string t = std::to_string(type);
    const RequestURL url = AccountLoginState::usesLegacyCredentials()
                               ? multiServiceDeleteRequestURL(AccountLoginState::account(),
                                                              AccountLoginState::passwordHash(), t, recordID)
                               : deleteV2RequestURL(t, recordID);
    if (!url) return clientResult(backupcode::kRefused);
    auto reply = send(*url);
    if (!reply) return std::nullopt;
    ResponseParser parser;
    parser.parse(reply->body);
    auto response = parser.getResult();
    if (!response) return std::nullopt;
    DSNetworkResult result;
    result.code = response->retcode;
    result.desc = response->desc;
    result.networkUsage = usage(reply->body.size());
    return result;
}

std::optional<DSNetworkResult> DSNetworkAPIDelete::deleteTypes(const std::vector<int>& types,
                                                               const std::vector<std::string>& recordIDs) {
    std::vector<std::string> typeTexts;
    for (int t : types) typeTexts.push_back(std::to_string(t));
    const RequestURL url = deleteV2RequestURL(fnd::text::join(typeTexts, ","), fnd::text::join(recordIDs, ","));
    if (!url) return clientResult(backupcode::kRefused);
    auto reply = send(*url);
    if (!reply) return std::nullopt;
    ResponseParser parser;
    parser.parse(reply->body);
    auto response = parser.getResult();
    if (!response) return std::nullopt;
    DSNetworkResult result;
    result.code = response->retcode;
    result.networkUsage = usage(reply->body.size());
    return result;
}
