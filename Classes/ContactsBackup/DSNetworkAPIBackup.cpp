/*
 * Packs the caller's items into one enciphered body and uploads it in a single POST. Each item is
 * checked, enciphered and appended in turn while its type and comment go into comma lists for the
 * URL, and the first item that fails ends the call before anything is sent. The account kind then
 * picks the URL, and the reply is parsed into a result with the records the service made.
 */
#include "ContactsBackup/DSNetworkAPIBackup.h"

#include <limits>

#include "AppShell/AccountLoginState.h"
#include "AppShell/BackupPayload.h"
#include "AppShell/Configuration.h"
#include "ContactsBackup/Data+Extra.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"
#include "Crypto/Digest.h"
#include "Foundation/Clock.h"

namespace {
// "value," for a number, "," alone for anything else.
void appendNumberField(std::string& list, const fnd::Value& v) {
    // The comma goes in even without a number, so that later values keep their place: comments 12,
    // missing, 5 become "12,,5,".
    if (v.isNumber()) list += std::to_string(v.asInt());
    list += ',';
}
}  // namespace

std::optional<DSNetworkResult> DSNetworkAPIBackup::backupData(const fnd::Array& items) {
    if (items.size() > std::numeric_limits<std::uint16_t>::max()) return clientResult(backupcode::kRefused);
    fnd::Data body;
    backup::appendUint16(body, std::uint16_t(items.size()), false);
    std::string types, comments;
    for (const fnd::Value& item : items) {
        const fnd::Value& type = item[backupitem::kType];
        // The fallback of -1 lets the range check below refuse an item that has no usable type.
        const std::int64_t t = type.asInt(-1);
        if (t < 0 || t > std::numeric_limits<std::uint16_t>::max()) return clientResult(backupcode::kRefused);
        appendNumberField(types, type);
        appendNumberField(comments, item[backupitem::kComments]);
        // An item that cannot be enciphered fails the upload: nothing goes out in the clear, and
        // nothing goes out empty in its place.
        auto cipher = encryptBackupPayload(item[backupitem::kData].asData());
        if (!cipher) return clientResult(backupcode::kNotEnciphered);
        // The length field has 32 bits; a longer payload would be cut in the header and misplace
        // the items after it.
        if (cipher->size() > std::numeric_limits<std::uint32_t>::max()) return clientResult(backupcode::kRefused);
        backup::appendUint16(body, std::uint16_t(t), false);
        backup::appendUint32(body, std::uint32_t(cipher->size()), false);
        body.insert(body.end(), cipher->begin(), cipher->end());
    }
    if (!comments.empty()) {
        // Both lists gain one comma per item, so testing one is enough: "1,8," becomes "1,8". With
        // no items both are empty and pop_back must not run.
        comments.pop_back();
        types.pop_back();
    }
    // Taken over the finished body, count and enciphered data included; appending anything after
    // this would make the hash wrong.
    const std::string md5 = crypto::md5Hex(body.data(), body.size(), false);
    const RequestURL url = AccountLoginState::usesLegacyCredentials()
                               ? multiServiceBackupRequestURL(AccountLoginState::account(),
                                                              AccountLoginState::passwordHash(), types, md5, comments)
                               : backupV2RequestURL(md5, comments);
    if (!url) return clientResult(backupcode::kRefused);
    auto reply = send(*url, &body);
    if (!reply) return std::nullopt;

    RecordsResponseParser parser;
    parser.parse(reply->body);
    const std::int32_t used = usage(reply->body.size() + body.size());
    auto response = parser.getResult();
    // A reply without a code is no success: nothing says the service kept the backup.
    if (!response) return clientResult(backupcode::kNoRetcode, used);
    DSNetworkResult result;
    result.code = response->retcode;
    result.desc = response->desc;
    result.networkUsage = used;
    result.data = parser.records();
    // Only an upload the service accepted moves the date; any other code leaves the earlier one in
    // place.
    if (result.code == 0) Configuration::setObject(fnd::Value(fnd::Clock::now()), "KeyLastBackupDate");
    return result;
}
