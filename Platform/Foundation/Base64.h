#pragma once
// Standard Base64 (RFC 4648 alphabet with "=" padding, no line breaks).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

std::string base64Encode(std::span<const std::uint8_t> bytes);
inline std::string base64Encode(std::string_view bytes) {
    return base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Strict decoding: whitespace is skipped, "=" only as the padding of the last group, and the last
// group must be complete. No result on anything else.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// The app's forgiving decoding: whitespace and "=" are skipped wherever they stand and the
// characters are taken four at a time; a last group of two or three characters gives one or two
// bytes (its spare bits are dropped). No result for a character outside the alphabet or a last
// group of a single character. Empty input gives empty output.
std::optional<std::vector<std::uint8_t>> base64DecodeLenient(std::string_view text);

}  // namespace fnd
