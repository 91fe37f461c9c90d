/*
 * Downloads the requested records in one stream and hands them on as item dictionaries. The
 * requests become two comma lists in the URL, and the reply goes through readRestoreStream, whose
 * state decides the result: a client code, the stream's own code and description, or the items.
 */
#include "ContactsBackup/DSNetworkAPIRestore.h"

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/RestoreStream.h"

namespace {
void appendPresentNumber(std::string& list, const fnd::Value& v) {
    // A missing value adds neither number nor comma, unlike the upload's lists.
    if (v.isNull()) return;
    list += std::to_string(v.asInt()) + ",";
}
void dropLastComma(std::string& list) {
    if (!list.empty()) list.pop_back();
}
}  // namespace

std::optional<DSNetworkResult> DSNetworkAPIRestore::downloadDataWithInfo(const fnd::Array& info) {
    std::string types, ids;
    // Requests for type 1, record -1 and type 8, record 42 give "1,8," and "-1,42,", which lose
    // their last comma below.
    for (const fnd::Value& request : info) {
        appendPresentNumber(types, request[backupitem::kType]);
        appendPresentNumber(ids, request[backupitem::kRecordID]);
    }
    dropLastComma(types);
    dropLastComma(ids);
    const RequestURL url = AccountLoginState::usesLegacyCredentials()
                               ? multiServiceRestoreRequestURL(AccountLoginState::account(),
                                                               AccountLoginState::passwordHash(), types, ids)
                               : restoreV2RequestURL(types, ids);
    if (!url) return clientResult(backupcode::kRefused);
    auto reply = send(*url);
    if (!reply) return std::nullopt;

    const std::int32_t used = usage(reply->body.size());
    RestoreStream stream = readRestoreStream(reply->body);
    switch (stream.state) {
    case RestoreStream::State::Unreadable:
    // The reply's bytes still count as usage, although nothing from the stream is handed on.
    case RestoreStream::State::Damaged: return clientResult(backupcode::kDamagedStream, used);
    case RestoreStream::State::Refused:
    // Refused and empty streams leave the switch and share the result at the end, which has a code
    // and description but no data.
    case RestoreStream::State::Empty: break;
    case RestoreStream::State::Items: {
        fnd::Array items;
        for (auto& item : stream.items) {
            fnd::Dictionary d;
            d[backupitem::kType] = fnd::Value(int(item.type));
            // An item that did not decipher goes on without data: its type's restore fails alone.
            if (item.data) d[backupitem::kData] = fnd::Value(std::move(*item.data));
            items.emplace_back(std::move(d));
        }
        // The code stays at its default of 0, so having items is what marks success here.
        DSNetworkResult result;
        result.networkUsage = used;
        result.data = std::move(items);
        return result;
    }
    }
    DSNetworkResult result;
    result.code = stream.code;
    result.desc = stream.desc;
    result.networkUsage = used;
    return result;
}
