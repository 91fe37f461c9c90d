#pragma once
// What the backup service answers: a result code and text, server records, and the deciphered
// payload of a single-payload restore. All texts as the reply gives them.
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Value.h"

// The client's own result codes, beside the service's (0 success, 3 the account session is no
// longer valid, others refusals with the service's text).
namespace backupcode {
inline constexpr std::int32_t kNoRetcode = 800;      // a reply without a "retcode" element
inline constexpr std::int32_t kDamagedStream = 801;  // a restore stream that does not check out
inline constexpr std::int32_t kNotEnciphered = 802;  // an item that could not be enciphered
inline constexpr std::int32_t kRefused = 803;        // a value the request cannot carry
// The localised text shown for one of them.
std::string description(std::int32_t code);
}  // namespace backupcode

// One backup kept by the service.
struct Record {
    std::string recordId;
    std::string appType;
    std::string timeStamp;  // seconds since 1970, decimal
    std::string comment;    // the item count, decimal, or empty
    std::string size;       // bytes, decimal
    bool operator==(const Record&) const = default;
};

struct Response {
    std::int32_t retcode = 0;  // 0 success; 3 the account session is no longer valid
    std::string desc;          // shown to the user on failure
};

struct RecordsResponse : Response {
    std::vector<Record> records;
};

struct MultiServiceInventoryResponse : RecordsResponse {
    std::string recordNumber;  // the "rcdnum" element's text
};

// A single-payload restore (the older screens' whole address book).
struct AddressBookResponse : Response {
    std::string md5;      // as the stream gives it, not checked
    std::string tmpPath;  // the deciphered payload written to a temporary file
    fnd::Data decrypted;  // the deciphered payload
};
