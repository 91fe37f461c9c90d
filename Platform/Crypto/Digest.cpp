#include "Crypto/Digest.h"

#include <nettle/md5.h>
#include <string.h>  // explicit_bzero

#include "Foundation/Text.h"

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
    md5_digest(ctx(state_), d.size(), d.data());
    // The digest resets the counts but leaves the last block, padded, in the buffer.
    explicit_bzero(state_, sizeof state_);
    md5_init(new (state_) md5_ctx);
    return d;
}

Md5Digest md5(const void* bytes, std::size_t size) {
    Md5 m;
    m.update(bytes, size);
    return m.finish();
}

std::string md5Hex(const void* bytes, std::size_t size, bool upperCase) {
    const Md5Digest d = md5(bytes, size);
    return fnd::text::hex(d.data(), d.size(), upperCase);
}

}  // namespace crypto
