#include "ZadiviDav/Data/Md5.h"

#include <cstring>

namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// T[i] = floor(2^32 * |sin(i + 1)|), RFC 1321 section 3.4.
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void transform(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
               std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        switch (i / 16) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        std::uint32_t next = b + rotl(a + f + kT[i] + x[g], kShift[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void md5Init(Md5Context* ctx) {
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->bitCount = 0;
}

void md5Update(Md5Context* ctx, const void* data, std::size_t length) {
    if (length == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t used = std::size_t((ctx->bitCount >> 3) & 63);
    ctx->bitCount += std::uint64_t(length) << 3;
    if (used) {
        std::size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(ctx->buffer + used, p, take);
        used += take;
        p += take;
        length -= take;
        if (used < 64) return;
        transform(ctx->state, ctx->buffer);
    }
    for (; length >= 64; p += 64, length -= 64) transform(ctx->state, p);
    if (length) std::memcpy(ctx->buffer, p, length);
}

void md5Final(std::uint8_t digest[16], Md5Context* ctx) {
    std::uint8_t bits[8];
    for (int i = 0; i < 8; ++i) bits[i] = std::uint8_t(ctx->bitCount >> (8 * i));
    std::size_t used = std::size_t((ctx->bitCount >> 3) & 63);
    static const std::uint8_t kPad[64] = {0x80};
    md5Update(ctx, kPad, used < 56 ? 56 - used : 120 - used);
    md5Update(ctx, bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = std::uint8_t(ctx->state[i] >> (8 * j));
    std::memset(ctx, 0, sizeof *ctx);
}

std::uint8_t* md5OfBuffer(const void* data, std::size_t length, std::uint8_t* output, std::size_t capacity) {
    if (!output || capacity < 16) return nullptr;
    Md5Context ctx;
    md5Init(&ctx);
    md5Update(&ctx, data, length);
    md5Final(output, &ctx);
    return output;
}
