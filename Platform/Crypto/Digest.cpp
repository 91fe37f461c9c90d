#include "Crypto/Digest.h"

#include <nettle/md5.h>

#include <new>

namespace crypto {

static_assert(sizeof(md5_ctx) <= 128 && alignof(md5_ctx) <= 8, "Md5 state buffer too small");

static md5_ctx* ctx(unsigned char* state) { return std::launder(reinterpret_cast<md5_ctx*>(state)); }

Md5::Md5() { md5_init(new (state_) md5_ctx); }

void Md5::update(const void* bytes, std::size_t size) {
    if (size) md5_update(ctx(state_), size, static_cast<const std::uint8_t*>(bytes));
}

Md5Digest Md5::finish() {
    Md5Digest d;
    md5_digest(ctx(state_), d.size(), d.data());  // also resets the context
    return d;
}

Md5Digest md5(const void* bytes, std::size_t size) {
    Md5 m;
    m.update(bytes, size);
    return m.finish();
}

std::string hex(const void* bytes, std::size_t size, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}

}  // namespace crypto
