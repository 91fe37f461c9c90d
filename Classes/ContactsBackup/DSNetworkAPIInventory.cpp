/*
 * Asks the service which backups it holds of one type and turns the reply into a result. The
 * account kind picks the URL, and the parser supplies the code, the records and their number.
 */
#include "ContactsBackup/DSNetworkAPIInventory.h"

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"

std::optional<DSNetworkResult> DSNetworkAPIInventory::inventoryForType(int type) {
    const std::string t = std::to_string(type);
    const RequestURL url = AccountLoginState::usesLegacyCredentials()
                               ? multiServiceInventoryRequestURL(AccountLoginState::account(),
                                                                 AccountLoginState::passwordHash(), t)
                               : inventoryV2RequestURL(t);
    if (!url) return clientResult(backupcode::kRefused);
    auto reply = send(*url);
    if (!reply) return std::nullopt;
    RecordsResponseParser parser;
    parser.parse(reply->body);
    auto response = parser.getResult();
    if (!response) return clientResult(backupcode::kNoRetcode, usage(reply->body.size()));
    DSNetworkResult result;
    result.code = response->retcode;
    result.desc = response->desc;
    result.networkUsage = usage(reply->body.size());
    // Without a record number the result keeps code 0 but has no data, which the history screen
    // reads as no backups.
    if (result.code == 0 && parser.recordNum()) {
        MultiServiceInventoryResponse listing;
        // Copies the code and description into the listing's base part, so the listing is complete
        // without the result around it.
        static_cast<Response&>(listing) = *response;
        listing.records = parser.records();
        listing.recordNumber = *parser.recordNum();
        result.data = std::move(listing);
    }
    return result;
}
