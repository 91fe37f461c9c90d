#include "ZadiviDav/Data/Aes256.h"

#include <array>
#include <cstring>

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

// The two S-boxes are derived at compile time from their definition (multiplicative inverse in
// GF(2^8), then the affine map), so no hand-typed table can carry a typo.
constexpr std::array<std::uint8_t, 256> makeSbox() {
    std::array<std::uint8_t, 256> s{};
    for (int a = 0; a < 256; ++a) {
        std::uint8_t inv = 0;
        for (int b = 1; a && b < 256; ++b) {
            if (gfMul(std::uint8_t(a), std::uint8_t(b)) == 1) {
                inv = std::uint8_t(b);
                break;
            }
        }
        s[a] = std::uint8_t(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
    }
    return s;
}

constexpr std::array<std::uint8_t, 256> makeInverse(const std::array<std::uint8_t, 256>& s) {
    std::array<std::uint8_t, 256> r{};
    for (int i = 0; i < 256; ++i) r[s[i]] = std::uint8_t(i);
    return r;
}

constexpr std::array<std::uint8_t, 256> kSbox = makeSbox();
constexpr std::array<std::uint8_t, 256> kSboxInv = makeInverse(kSbox);
static_assert(kSbox[0x00] == 0x63 && kSbox[0x53] == 0xed && kSboxInv[0x63] == 0x00);

void subBytes(std::uint8_t* b) {
    for (int i = 0; i < 16; ++i) b[i] = kSbox[b[i]];
}

void subBytesInv(std::uint8_t* b) {
    for (int i = 0; i < 16; ++i) b[i] = kSboxInv[b[i]];
}

void addRoundKey(std::uint8_t* b, const std::uint8_t* k) {
    for (int i = 0; i < 16; ++i) b[i] ^= k[i];
}

// Bytes are column-major: b[4 * c + r] is row r of column c. Row r turns left by r columns.
void shiftRows(std::uint8_t* b) {
    std::uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[4 * c + r] = b[4 * ((c + r) % 4) + r];
    std::memcpy(b, t, 16);
}

void shiftRowsInv(std::uint8_t* b) {
    std::uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[4 * ((c + r) % 4) + r] = b[4 * c + r];
    std::memcpy(b, t, 16);
}

void mixColumns(std::uint8_t* b) {
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* col = b + 4 * c;
        std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        std::uint8_t all = a0 ^ a1 ^ a2 ^ a3;
        col[0] ^= all ^ xtime(a0 ^ a1);
        col[1] ^= all ^ xtime(a1 ^ a2);
        col[2] ^= all ^ xtime(a2 ^ a3);
        col[3] ^= all ^ xtime(a3 ^ a0);
    }
}

void mixColumnsInv(std::uint8_t* b) {
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* col = b + 4 * c;
        std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = gfMul(a0, 14) ^ gfMul(a1, 11) ^ gfMul(a2, 13) ^ gfMul(a3, 9);
        col[1] = gfMul(a0, 9) ^ gfMul(a1, 14) ^ gfMul(a2, 11) ^ gfMul(a3, 13);
        col[2] = gfMul(a0, 13) ^ gfMul(a1, 9) ^ gfMul(a2, 14) ^ gfMul(a3, 11);
        col[3] = gfMul(a0, 11) ^ gfMul(a1, 13) ^ gfMul(a2, 9) ^ gfMul(a3, 14);
    }
}

// One step of the key schedule: the 32 bytes of round keys 2j, 2j+1 become those of 2j+2, 2j+3.
void expandEncKey(std::uint8_t* k, std::uint8_t* rcon) {
    k[0] ^= kSbox[k[29]] ^ *rcon;
    k[1] ^= kSbox[k[30]];
    k[2] ^= kSbox[k[31]];
    k[3] ^= kSbox[k[28]];
    *rcon = xtime(*rcon);
    for (int i = 4; i < 16; ++i) k[i] ^= k[i - 4];
    for (int i = 16; i < 20; ++i) k[i] ^= kSbox[k[i - 4]];
    for (int i = 20; i < 32; ++i) k[i] ^= k[i - 4];
}

// The exact inverse of expandEncKey, undoing its steps in reverse order.
void expandDecKey(std::uint8_t* k, std::uint8_t* rcon) {
    for (int i = 31; i >= 20; --i) k[i] ^= k[i - 4];
    for (int i = 16; i < 20; ++i) k[i] ^= kSbox[k[i - 4]];
    for (int i = 15; i >= 4; --i) k[i] ^= k[i - 4];
    *rcon = std::uint8_t(*rcon >> 1);
    k[0] ^= kSbox[k[29]] ^ *rcon;
    k[1] ^= kSbox[k[30]];
    k[2] ^= kSbox[k[31]];
    k[3] ^= kSbox[k[28]];
}

}  // namespace

void aes256Init(Aes256Context* ctx, const std::uint8_t key[32]) {
    std::memcpy(ctx->enckey, key, 32);
    std::memcpy(ctx->deckey, key, 32);
    std::memcpy(ctx->key, key, 32);
    std::uint8_t rcon = 1;
    for (int i = 0; i < 7; ++i) expandEncKey(ctx->deckey, &rcon);
}

void aes256Done(Aes256Context* ctx) {
    // Through a volatile pointer so the wipe is not optimised away.
    volatile std::uint8_t* p = reinterpret_cast<volatile std::uint8_t*>(ctx);
    for (std::size_t i = 0; i < sizeof *ctx; ++i) p[i] = 0;
}

void aes256EncryptBlock(Aes256Context* ctx, std::uint8_t block[16]) {
    std::uint8_t* k = ctx->key;
    std::memcpy(k, ctx->enckey, 32);
    std::uint8_t rcon = 1;
    addRoundKey(block, k);
    for (int round = 1; round < 14; ++round) {
        subBytes(block);
        shiftRows(block);
        mixColumns(block);
        if (round & 1) {
            addRoundKey(block, k + 16);
        } else {
            expandEncKey(k, &rcon);
            addRoundKey(block, k);
        }
    }
    subBytes(block);
    shiftRows(block);
    expandEncKey(k, &rcon);
    addRoundKey(block, k);
}

void aes256DecryptBlock(Aes256Context* ctx, std::uint8_t block[16]) {
    std::uint8_t* k = ctx->key;
    std::memcpy(k, ctx->deckey, 32);
    std::uint8_t rcon = 0x80;
    addRoundKey(block, k);
    shiftRowsInv(block);
    subBytesInv(block);
    for (int round = 13; round > 0; --round) {
        if (round & 1) {
            expandDecKey(k, &rcon);
            addRoundKey(block, k + 16);
        } else {
            addRoundKey(block, k);
        }
        mixColumnsInv(block);
        shiftRowsInv(block);
        subBytesInv(block);
    }
    addRoundKey(block, k);
}

void aes256EncryptEcb(std::uint8_t* buffer, std::uint32_t length, Aes256Context* ctx) {
    for (std::uint32_t off = 0; off + 16 <= length; off += 16) aes256EncryptBlock(ctx, buffer + off);
}

void aes256DecryptEcb(std::uint8_t* buffer, std::uint32_t length, Aes256Context* ctx) {
    for (std::uint32_t off = 0; off + 16 <= length; off += 16) aes256DecryptBlock(ctx, buffer + off);
}
