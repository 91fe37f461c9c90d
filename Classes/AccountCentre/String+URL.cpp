/*
 * Builds the signed query for the account service. The query and the signature walk the same
 * sorted map, so both take the pairs in the same order, one percent-encoded and the other raw.
 */
#include "AccountCentre/String+URL.h"

#include "Crypto/Digest.h"
#include "Foundation/Bundle.h"

namespace {
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
}  // namespace

std::optional<std::string> urlEncoded(std::string_view text) {
    if (text.empty()) return std::nullopt;
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // The longest possible result, three characters for each byte, so appending never has to
    // reallocate.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            // High half first, then low: a space, 0x20, becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string urlParameterVeltoUserCenterWithPara(const UCParams& params) {
    std::string query;
    for (const auto& [key, value] : params) {
        if (!query.empty()) query += '&';
        query += urlEncoded(key).value_or("");
        query += '=';
        query += urlEncoded(value).value_or("");
    }
    return query + "&sig=" + userCenterSigWithPara(params);
}

std::string userCenterSigWithPara(const UCParams& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        // Leaving out "&" here equals joining and then removing it: a = "1&2" and b = "3" give
        // "a=12b=3" before the salt.
        for (std::string_view part : {std::string_view(key), std::string_view("="), std::string_view(value)})
            for (char c : part)
                if (c != '&') text += c;
    }
    // The salt is shared with the service; it is read where it is used and never kept or logged.
    text += fnd::Bundle::main().settingString("kUserCenterSignSalt");
    return crypto::md5Hex(text, false);
}
