#include "AppShell/String+Encryption.h"

#include <algorithm>

#include "Crypto/Base64.h"
#include "Crypto/Digest.h"

std::optional<std::string> base64Encoding(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return crypto::base64Encode(text);
}

std::optional<std::string> base64Decoding(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto bytes = crypto::base64DecodeLenient(text);
    if (!bytes || std::any_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b > 0x7F; }))
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string md5(std::string_view text) { return crypto::md5Hex(text.substr(0, text.find('\0'))); }
