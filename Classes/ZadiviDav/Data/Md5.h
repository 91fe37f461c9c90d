#pragma once
// The vault's digest: MD5 as RFC 1321 gives it.
#include <cstddef>
#include <cstdint>

struct Md5Context {
    std::uint32_t state[4];
    std::uint64_t bitCount;
    std::uint8_t buffer[64];
};

void md5Init(Md5Context* ctx);
void md5Update(Md5Context* ctx, const void* data, std::size_t length);
void md5Final(std::uint8_t digest[16], Md5Context* ctx);
// The digest of one buffer; null when the output cannot hold 16 bytes.
std::uint8_t* md5OfBuffer(const void* data, std::size_t length, std::uint8_t* output, std::size_t capacity);
