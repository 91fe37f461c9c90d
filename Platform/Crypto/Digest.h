#pragma once
// MD5, as the phone's crypto service offers it: one-shot or fed in pieces.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace crypto {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5 {
public:
    Md5();
    void update(const void* bytes, std::size_t size);
    void update(std::string_view text) { update(text.data(), text.size()); }
    // The digest of everything fed so far; the object starts over afterwards.
    Md5Digest finish();

private:
    // Room for nettle's md5_ctx (92 bytes on every ABI it builds for), kept opaque so that this
    // header stays free of the library's.
    alignas(8) unsigned char state_[128];
};

Md5Digest md5(const void* bytes, std::size_t size);
inline Md5Digest md5(std::string_view bytes) { return md5(bytes.data(), bytes.size()); }

// The digest as 32 hexadecimal digits.
std::string md5Hex(const void* bytes, std::size_t size, bool upperCase);
inline std::string md5Hex(std::string_view bytes, bool upperCase = false) {
    return md5Hex(bytes.data(), bytes.size(), upperCase);
}

}  // namespace crypto
