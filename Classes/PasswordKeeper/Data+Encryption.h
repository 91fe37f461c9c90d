#pragma once
// The keeper's field cipher on byte buffers: type 2 is two-key triple DES keyed by the MD5 of the
// key text, type 0 AES-256 keyed by the key text itself; both CBC with a zero IV and PKCS#7. Also
// the app's forgiving Base64 decoding of a byte buffer, and wiping of secrets held in memory.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Crypto/Cipher.h"  // crypto::Bytes, the same type as fnd::Data

inline constexpr int kCipherTypeAES = 0;
inline constexpr int kCipherType3DES = 2;

// The cipher of that type over the bytes; none for another type, a key the type cannot take, or
// (deciphering) input that is not well-formed.
std::optional<crypto::Bytes> encryptWithAlgorithmType(std::span<const std::uint8_t> data, int type, std::string_view key);
std::optional<crypto::Bytes> decryptWithAlgorithmType(std::span<const std::uint8_t> data, int type, std::string_view key);
std::optional<crypto::Bytes> encryptUsing3DESWithKey(std::span<const std::uint8_t> data, std::string_view key);
std::optional<crypto::Bytes> decryptUsing3DESWithKey(std::span<const std::uint8_t> data, std::string_view key);
// AES keys are the key text's bytes in a zeroed 32-byte buffer; a longer key text has no place in
// it and gives no result.
std::optional<crypto::Bytes> encryptUsingAESWithKey(std::span<const std::uint8_t> data, std::string_view key);
std::optional<crypto::Bytes> decryptUsingAESWithKey(std::span<const std::uint8_t> data, std::string_view key);

// The triple-DES key of a key text: the MD5 of its bytes up to the first zero byte, then the first
// 8 bytes of that digest again.
std::array<std::uint8_t, 24> generateKeyWithString(std::string_view key);
// The MD5 digest of the text's bytes up to the first zero byte.
std::array<std::uint8_t, 16> md5WithString(std::string_view key);

// The bytes up to the first zero byte read as Base64, white space and "=" skipped wherever they
// stand. None for no bytes, a byte outside the alphabet, or a last group of a single character.
std::optional<crypto::Bytes> base64Decoding(std::span<const std::uint8_t> data);

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Overwrites a secret's bytes (the whole buffer the text or data owns) before letting it go.
void wipeSecret(std::string& text);
void wipeSecret(crypto::Bytes& bytes);
