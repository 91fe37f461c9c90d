#pragma once
// Base64 and digest helpers on texts.
#include <optional>
#include <string>
#include <string_view>

// Standard Base64 of the text's UTF-8 bytes; null for the empty text.
std::optional<std::string> base64Encoding(std::string_view text);

// The text decoded as Base64, whitespace and "=" skipped wherever they stand, read back as an
// ASCII text. Null for the empty text, a character outside the Base64 alphabet, a last group of a
// single character, and decoded bytes that are not ASCII.
std::optional<std::string> base64Decoding(std::string_view text);

// MD5 of the text's UTF-8 bytes up to the first zero byte, as 32 lower-case hexadecimal digits.
std::string md5(std::string_view text);
