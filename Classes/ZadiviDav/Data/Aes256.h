#pragma once
// The vault's block cipher: AES-256 (FIPS-197). aes256Init works the key schedule out once and
// keeps it in the context; the block functions use the CPU's AES instructions where it has them
// (checked once at run time) and 32-bit lookup tables otherwise, with the same results.
#include <cstdint>

struct Aes256Context {
    alignas(16) std::uint8_t encRoundKeys[15][16];  // the 15 round keys of the cipher
    alignas(16) std::uint8_t decRoundKeys[15][16];  // those of the equivalent inverse cipher
};

void aes256Init(Aes256Context* ctx, const std::uint8_t key[32]);
// Overwrites the whole context with zeros.
void aes256Done(Aes256Context* ctx);
void aes256EncryptBlock(Aes256Context* ctx, std::uint8_t block[16]);
void aes256DecryptBlock(Aes256Context* ctx, std::uint8_t block[16]);
// Every 16-byte block on its own (ECB); length must be a multiple of 16 (a trailing partial block
// is left untouched).
void aes256EncryptEcb(std::uint8_t* buffer, std::uint32_t length, Aes256Context* ctx);
void aes256DecryptEcb(std::uint8_t* buffer, std::uint32_t length, Aes256Context* ctx);

// The two ways of running the blocks, for tests and benchmarks that compare them. The instruction
// path may only be called when aes256HasInstructions().
namespace aes256_paths {
bool aes256HasInstructions();
void encryptPortable(const Aes256Context& ctx, std::uint8_t* blocks, std::uint32_t count);
void decryptPortable(const Aes256Context& ctx, std::uint8_t* blocks, std::uint32_t count);
void encryptInstructions(const Aes256Context& ctx, std::uint8_t* blocks, std::uint32_t count);
void decryptInstructions(const Aes256Context& ctx, std::uint8_t* blocks, std::uint32_t count);
}  // namespace aes256_paths
