#pragma once
// The nuisance-number file (spam.dat, localspam.dat): numbers grouped by a first key, each with a
// label and the number of users who marked it. Every offset, length and count read is checked
// against the file, so a short or garbled file gives "not found".
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

struct SpamRecord {
    std::string label;  // at most 100 bytes
    std::uint32_t markCount = 0;
    std::uint32_t value2 = 0;
    std::uint32_t value3 = 0;
};

// 0 when found (the record filled), otherwise non-zero.
int searchSpamFile(std::string_view number, const std::string& path, SpamRecord& result);

// The two keys of a number as the file orders them.
std::int64_t spamPrimaryKey(std::string_view number);
std::int64_t spamSecondaryKey(std::string_view number);
// The special rules; {0, 0} when the rule does not apply.
std::pair<std::int64_t, std::int64_t> longNumberKey(std::string_view number);
std::pair<std::int64_t, std::int64_t> serviceNumberKey(std::string_view number);
// Key 2 is stored in 8 bytes for groups whose key 1 is at most this.
inline constexpr std::int64_t kSpamWideKeyLimit = 100;
inline constexpr std::size_t kSpamMaxLabelBytes = 100;
