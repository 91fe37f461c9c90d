#include "ZadiviDav/Data/Aes256.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define HALVERN_AES_X86 1
#endif

namespace {

constexpr std::uint8_t xtime(std::uint8_t x) { return std::uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr std::uint8_t gfMul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int s) { return std::uint8_t((x << s) | (x >> (8 - s))); }
constexpr std::uint32_t rotr32(std::uint32_t x, int s) { return s ? (x >> s) | (x << (32 - s)) : x; }

struct Tables {
    std::uint8_t sbox[256];
    std::uint8_t inverse[256];
    // Round tables over big-endian column words: te[k] = S-box and MixColumns of a byte in row k,
    // td[k] likewise for the inverse S-box and InvMixColumns.
    std::uint32_t te[4][256];
    std::uint32_t td[4][256];
};

// Derived at compile time from the definitions (multiplicative inverse in GF(2^8) through powers
// of the generator 3, then the affine map), so no hand-typed table can carry a typo.
constexpr Tables makeTables() {
    Tables t{};
    std::uint8_t exp[256]{}, log[256]{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = std::uint8_t(i);
        x = std::uint8_t(x ^ xtime(x));  // times 3
    }
    for (int a = 0; a < 256; ++a) {
        std::uint8_t inv = a ? exp[(255 - log[a]) % 255] : 0;
        std::uint8_t s = std::uint8_t(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
        t.sbox[a] = s;
        t.inverse[s] = std::uint8_t(a);
    }
    for (int a = 0; a < 256; ++a) {
        std::uint8_t s = t.sbox[a], i = t.inverse[a];
        std::uint32_t e = std::uint32_t(xtime(s)) << 24 | std::uint32_t(s) << 16 | std::uint32_t(s) << 8 | std::uint32_t(xtime(s) ^ s);
        std::uint32_t d = std::uint32_t(gfMul(i, 14)) << 24 | std::uint32_t(gfMul(i, 9)) << 16 | std::uint32_t(gfMul(i, 13)) << 8 |
                          std::uint32_t(gfMul(i, 11));
        for (int k = 0; k < 4; ++k) {
            t.te[k][a] = rotr32(e, 8 * k);
            t.td[k][a] = rotr32(d, 8 * k);
        }
    }
    return t;
}

constexpr Tables kTables = makeTables();
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed && kTables.inverse[0x63] == 0x00);
static_assert(kTables.te[0][0x00] == 0xc66363a5 && kTables.td[0][0x00] == 0x51f4a750);

constexpr const std::uint8_t* kSbox = kTables.sbox;
constexpr const std::uint8_t* kInverse = kTables.inverse;

std::uint32_t load32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

void store32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

std::uint32_t subWord(std::uint32_t w) {
    return std::uint32_t(kSbox[w >> 24]) << 24 | std::uint32_t(kSbox[(w >> 16) & 0xff]) << 16 |
           std::uint32_t(kSbox[(w >> 8) & 0xff]) << 8 | kSbox[w & 0xff];
}

// InvMixColumns of one round key, for the equivalent inverse cipher.
void invMixColumns(std::uint8_t* k) {
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* col = k + 4 * c;
        std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = gfMul(a0, 14) ^ gfMul(a1, 11) ^ gfMul(a2, 13) ^ gfMul(a3, 9);
        col[1] = gfMul(a0, 9) ^ gfMul(a1, 14) ^ gfMul(a2, 11) ^ gfMul(a3, 13);
        col[2] = gfMul(a0, 13) ^ gfMul(a1, 9) ^ gfMul(a2, 14) ^ gfMul(a3, 11);
        col[3] = gfMul(a0, 11) ^ gfMul(a1, 13) ^ gfMul(a2, 9) ^ gfMul(a3, 14);
    }
}

#ifdef HALVERN_AES_X86
bool cpuHasAes() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_AES) && (d & bit_SSE2);
}

// Eight blocks at a time keep the AES unit busy: one round's latency is hidden behind the others.
template <bool Encrypt>
__attribute__((target("aes,sse2"))) void runInstructions(const std::uint8_t (*roundKeys)[16], std::uint8_t* p,
                                                         std::uint32_t count) {
    __m128i k[15];
    for (int r = 0; r < 15; ++r) k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(roundKeys[r]));
    // Lambdas would lose the target attribute, hence the spelled-out branches.
    constexpr std::uint32_t kWide = 8;
    // Unrolled, so the states stay in registers.
    for (; count >= kWide; count -= kWide, p += 16 * kWide) {
        __m128i s[kWide];
#pragma GCC unroll 8
        for (std::uint32_t i = 0; i < kWide; ++i)
            s[i] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), k[0]);
#pragma GCC unroll 13
        for (int r = 1; r < 14; ++r)
#pragma GCC unroll 8
            for (std::uint32_t i = 0; i < kWide; ++i)
                s[i] = Encrypt ? _mm_aesenc_si128(s[i], k[r]) : _mm_aesdec_si128(s[i], k[r]);
#pragma GCC unroll 8
        for (std::uint32_t i = 0; i < kWide; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * i),
                             Encrypt ? _mm_aesenclast_si128(s[i], k[14]) : _mm_aesdeclast_si128(s[i], k[14]));
    }
    for (; count > 0; --count, p += 16) {
        __m128i s = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k[0]);
        for (int r = 1; r < 14; ++r) s = Encrypt ? _mm_aesenc_si128(s, k[r]) : _mm_aesdec_si128(s, k[r]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Encrypt ? _mm_aesenclast_si128(s, k[14]) : _mm_aesdeclast_si128(s, k[14]));
    }
}
#endif

bool useInstructions() {
    static const bool use = aes256_paths::aes256HasInstructions();
    return use;
}

}  // namespace

namespace aes256_paths {

bool aes256HasInstructions() {
#ifdef HALVERN_AES_X86
    return cpuHasAes();
#else
    return false;
#endif
}

void encryptPortable(const Aes256Context& ctx, std::uint8_t* p, std::uint32_t count) {
    const auto& te = kTables.te;
    for (; count > 0; --count, p += 16) {
        const std::uint8_t* rk = ctx.encRoundKeys[0];
        std::uint32_t s0 = load32(p) ^ load32(rk), s1 = load32(p + 4) ^ load32(rk + 4);
        std::uint32_t s2 = load32(p + 8) ^ load32(rk + 8), s3 = load32(p + 12) ^ load32(rk + 12);
        for (int r = 1; r < 14; ++r) {
            rk = ctx.encRoundKeys[r];
            std::uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xff] ^ te[2][(s2 >> 8) & 0xff] ^ te[3][s3 & 0xff] ^ load32(rk);
            std::uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xff] ^ te[2][(s3 >> 8) & 0xff] ^ te[3][s0 & 0xff] ^ load32(rk + 4);
            std::uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xff] ^ te[2][(s0 >> 8) & 0xff] ^ te[3][s1 & 0xff] ^ load32(rk + 8);
            std::uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xff] ^ te[2][(s1 >> 8) & 0xff] ^ te[3][s2 & 0xff] ^ load32(rk + 12);
            s0 = t0, s1 = t1, s2 = t2, s3 = t3;
        }
        rk = ctx.encRoundKeys[14];
        auto lastWord = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
            return std::uint32_t(kSbox[a >> 24]) << 24 | std::uint32_t(kSbox[(b >> 16) & 0xff]) << 16 |
                   std::uint32_t(kSbox[(c >> 8) & 0xff]) << 8 | kSbox[d & 0xff];
        };
        store32(p, lastWord(s0, s1, s2, s3) ^ load32(rk));
        store32(p + 4, lastWord(s1, s2, s3, s0) ^ load32(rk + 4));
        store32(p + 8, lastWord(s2, s3, s0, s1) ^ load32(rk + 8));
        store32(p + 12, lastWord(s3, s0, s1, s2) ^ load32(rk + 12));
    }
}

void decryptPortable(const Aes256Context& ctx, std::uint8_t* p, std::uint32_t count) {
    const auto& td = kTables.td;
    for (; count > 0; --count, p += 16) {
        const std::uint8_t* rk = ctx.decRoundKeys[0];
        std::uint32_t s0 = load32(p) ^ load32(rk), s1 = load32(p + 4) ^ load32(rk + 4);
        std::uint32_t s2 = load32(p + 8) ^ load32(rk + 8), s3 = load32(p + 12) ^ load32(rk + 12);
        for (int r = 1; r < 14; ++r) {
            rk = ctx.decRoundKeys[r];
            std::uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xff] ^ td[2][(s2 >> 8) & 0xff] ^ td[3][s1 & 0xff] ^ load32(rk);
            std::uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xff] ^ td[2][(s3 >> 8) & 0xff] ^ td[3][s2 & 0xff] ^ load32(rk + 4);
            std::uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xff] ^ td[2][(s0 >> 8) & 0xff] ^ td[3][s3 & 0xff] ^ load32(rk + 8);
            std::uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xff] ^ td[2][(s1 >> 8) & 0xff] ^ td[3][s0 & 0xff] ^ load32(rk + 12);
            s0 = t0, s1 = t1, s2 = t2, s3 = t3;
        }
        rk = ctx.decRoundKeys[14];
        auto lastWord = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
            return std::uint32_t(kInverse[a >> 24]) << 24 | std::uint32_t(kInverse[(b >> 16) & 0xff]) << 16 |
                   std::uint32_t(kInverse[(c >> 8) & 0xff]) << 8 | kInverse[d & 0xff];
        };
        store32(p, lastWord(s0, s3, s2, s1) ^ load32(rk));
        store32(p + 4, lastWord(s1, s0, s3, s2) ^ load32(rk + 4));
        store32(p + 8, lastWord(s2, s1, s0, s3) ^ load32(rk + 8));
        store32(p + 12, lastWord(s3, s2, s1, s0) ^ load32(rk + 12));
    }
}

void encryptInstructions(const Aes256Context& ctx, std::uint8_t* blocks, std::uint32_t count) {
#ifdef HALVERN_AES_X86
    runInstructions<true>(ctx.encRoundKeys, blocks, count);
#else
    encryptPortable(ctx, blocks, count);
#endif
}

void decryptInstructions(const Aes256Context& ctx, std::uint8_t* blocks, std::uint32_t count) {
#ifdef HALVERN_AES_X86
    runInstructions<false>(ctx.decRoundKeys, blocks, count);
#else
    decryptPortable(ctx, blocks, count);
#endif
}

}  // namespace aes256_paths

void aes256Init(Aes256Context* ctx, const std::uint8_t key[32]) {
    // FIPS-197 key expansion: 60 words, eight from the key.
    std::uint32_t w[60];
    for (int i = 0; i < 8; ++i) w[i] = load32(key + 4 * i);
    std::uint32_t rcon = 0x01;
    for (int i = 8; i < 60; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % 8 == 0) {
            t = subWord((t << 8) | (t >> 24)) ^ (rcon << 24);
            rcon = xtime(std::uint8_t(rcon));
        } else if (i % 8 == 4) {
            t = subWord(t);
        }
        w[i] = w[i - 8] ^ t;
    }
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 4; ++c) store32(ctx->encRoundKeys[r] + 4 * c, w[4 * r + c]);
    std::memcpy(ctx->decRoundKeys[0], ctx->encRoundKeys[14], 16);
    for (int r = 1; r < 14; ++r) {
        std::memcpy(ctx->decRoundKeys[r], ctx->encRoundKeys[14 - r], 16);
        invMixColumns(ctx->decRoundKeys[r]);
    }
    std::memcpy(ctx->decRoundKeys[14], ctx->encRoundKeys[0], 16);
    volatile std::uint32_t* words = w;
    for (int i = 0; i < 60; ++i) words[i] = 0;
}

void aes256Done(Aes256Context* ctx) {
    // Through a volatile pointer so the wipe is not optimised away.
    volatile std::uint8_t* p = reinterpret_cast<volatile std::uint8_t*>(ctx);
    for (std::size_t i = 0; i < sizeof *ctx; ++i) p[i] = 0;
}

void aes256EncryptBlock(Aes256Context* ctx, std::uint8_t block[16]) { aes256EncryptEcb(block, 16, ctx); }

void aes256DecryptBlock(Aes256Context* ctx, std::uint8_t block[16]) { aes256DecryptEcb(block, 16, ctx); }

void aes256EncryptEcb(std::uint8_t* buffer, std::uint32_t length, Aes256Context* ctx) {
    if (useInstructions()) aes256_paths::encryptInstructions(*ctx, buffer, length / 16);
    else aes256_paths::encryptPortable(*ctx, buffer, length / 16);
}

void aes256DecryptEcb(std::uint8_t* buffer, std::uint32_t length, Aes256Context* ctx) {
    if (useInstructions()) aes256_paths::decryptInstructions(*ctx, buffer, length / 16);
    else aes256_paths::decryptPortable(*ctx, buffer, length / 16);
}
