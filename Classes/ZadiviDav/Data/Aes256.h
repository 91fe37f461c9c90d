#pragma once
// The vault's block cipher: AES-256 (FIPS-197), byte-oriented, with the round keys worked out on
// the fly from the 32-byte key while a block is processed. Only the two S-boxes are tables.
#include <cstdint>

struct Aes256Context {
    std::uint8_t key[32];     // working key: walks the schedule during one block
    std::uint8_t enckey[32];  // the original key, where encryption starts
    std::uint8_t deckey[32];  // the last round keys, where decryption starts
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
