#include "Foundation/Base64.h"

#include <nettle/base64.h>

namespace fnd {

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    if (!bytes.empty()) base64_encode_raw(out.data(), bytes.size(), bytes.data());
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::vector<std::uint8_t> out(BASE64_DECODE_LENGTH(text.size()));
    std::size_t written = out.size();
    if (!base64_decode_update(&ctx, &written, out.data(), text.size(), text.data()) ||
        !base64_decode_final(&ctx))
        return std::nullopt;
    out.resize(written);
    return out;
}

namespace {
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
bool skipped(unsigned char c) {
    return c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::optional<std::vector<std::uint8_t>> base64DecodeLenient(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int have = 0;
    for (unsigned char c : text) {
        if (skipped(c)) continue;
        const int v = sextet(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | std::uint32_t(v);
        if (++have == 4) {
            out.push_back(std::uint8_t(acc >> 16));
            out.push_back(std::uint8_t(acc >> 8));
            out.push_back(std::uint8_t(acc));
            acc = 0;
            have = 0;
        }
    }
    switch (have) {
    case 1:
        return std::nullopt;
    case 2:
        out.push_back(std::uint8_t(acc >> 4));
        break;
    case 3:
        out.push_back(std::uint8_t(acc >> 10));
        out.push_back(std::uint8_t(acc >> 2));
        break;
    default:
        break;
    }
    return out;
}

}  // namespace fnd
