#pragma once
// The result of a live backup-service request, and the item dictionaries callers hand in and get
// back.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ContactsBackup/Response.h"
#include "Foundation/Value.h"

// Keys of an item dictionary: "Type" (number: 1 contacts, 8 calendar), "Data" (bytes: the type's
// gzip-compressed payload, never enciphered here), "Comments" (number: the items in the payload;
// uploads), "RecordID" (number: the record to download, -1 the latest; downloads).
namespace backupitem {
inline constexpr const char* kType = "Type";
inline constexpr const char* kData = "Data";
inline constexpr const char* kComments = "Comments";
inline constexpr const char* kRecordID = "RecordID";
}  // namespace backupitem

struct DSNetworkResult {
    std::int32_t code = 0;
    // Bytes sent and received by the request (bodies, not headers).
    std::int32_t networkUsage = 0;
    // After an upload the records the service made; after an inventory the listing; after a
    // download the item dictionaries ("Type", "Data"), in stream order. Empty otherwise.
    std::variant<std::monostate, std::vector<Record>, MultiServiceInventoryResponse, fnd::Array> data;
    std::string desc;

    bool hasData() const { return data.index() != 0; }
    const std::vector<Record>* records() const { return std::get_if<std::vector<Record>>(&data); }
    const MultiServiceInventoryResponse* inventory() const { return std::get_if<MultiServiceInventoryResponse>(&data); }
    const fnd::Array* items() const { return std::get_if<fnd::Array>(&data); }
};
