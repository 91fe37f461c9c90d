#pragma once
// The account service's query and signature.
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Request parameters: text to text, kept in plain (byte) order of their keys.
using UCParams = std::map<std::string, std::string>;

// The percent-encoded UTF-8 bytes of the text: ASCII letters, digits and "-", ".", "_", "~" stay,
// every other byte becomes "%XX" (upper case). Nothing for the empty text.
std::optional<std::string> urlEncoded(std::string_view text);

// The query: the pairs in key order, each key and non-empty value percent-encoded ("key=" alone
// for an empty value), joined by "&", then "&sig=" and the signature.
std::string urlParameterVeltoUserCenterWithPara(const UCParams& params);

// The signature: the same pairs raw ("key=value"), joined, with every "&" then removed (also those
// inside values, as the service expects), followed by the signing salt of the bundle settings;
// the lower-case hexadecimal MD5 of that text.
std::string userCenterSigWithPara(const UCParams& params);
