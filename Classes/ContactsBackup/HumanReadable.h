#pragma once
// Byte counts as the backup history lists show them: "1024字节", "1.00KB", "1.00MB".
#include <cstdint>
#include <string>

class HumanReadable {
public:
    // Up to 1024 bytes in bytes, up to 1024 KB in kilobytes with two decimals, above that in
    // megabytes; the units come from the string table ("bytes", "KB", "MB").
    static std::string humanReadableForByte(std::int32_t bytes);
};
