/*
 * Enciphers and deciphers byte buffers with triple DES or AES, and decodes Base64. The calls that
 * take a type number pick a cipher, and both directions of a cipher meet in one helper that builds
 * the key, runs it and clears its own key copy. No IV is passed and nothing random is added, so
 * equal input under an equal key gives equal output. Failures come back as an empty optional.
 */
#include "PasswordKeeper/Data+Encryption.h"

#include <string.h>  // explicit_bzero

#include <algorithm>

#include "Crypto/Base64.h"
#include "Crypto/Digest.h"
#include "Foundation/Wipe.h"

namespace {

constexpr std::size_t kAESKeySize = 32;

// Without a zero byte find returns npos, and substr then keeps the whole text. The bytes a, b, 0,
// c give "ab".
std::string_view upToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

std::optional<crypto::Bytes> run3DES(crypto::Operation op, std::span<const std::uint8_t> data, std::string_view key) {
    auto k = generateKeyWithString(key);
    auto out = crypto::crypt(op, crypto::Algorithm::TripleDES, crypto::Mode::CBC, crypto::Padding::PKCS7, k, {}, data);
    // explicit_bzero is used because a plain memset on a buffer that is not read again may be
    // optimised away.
    explicit_bzero(k.data(), k.size());
    return out;
}

std::optional<crypto::Bytes> runAES(crypto::Operation op, std::span<const std::uint8_t> data, std::string_view key) {
    // Has to precede the copy, which would otherwise write past the 32-byte array.
    if (key.size() > kAESKeySize) return std::nullopt;
    // Starts out zeroed, so a shorter key is padded: a 5-byte key fills bytes 0 to 4 and leaves 27
    // zeros.
    std::array<std::uint8_t, kAESKeySize> k{};
    std::copy(key.begin(), key.end(), k.begin());
    auto out = crypto::crypt(op, crypto::Algorithm::AES, crypto::Mode::CBC, crypto::Padding::PKCS7, k, {}, data);
    explicit_bzero(k.data(), k.size());
    return out;
}

}  // namespace

std::optional<crypto::Bytes> encryptWithAlgorithmType(std::span<const std::uint8_t> data, int type, std::string_view key) {
    switch (type) {
    case kCipherType3DES: return encryptUsing3DESWithKey(data, key);
    case kCipherTypeAES: return encryptUsingAESWithKey(data, key);
    default: return std::nullopt;
    }
}

// The type must be the one used to encipher, since the output carries no mark of it.
std::optional<crypto::Bytes> decryptWithAlgorithmType(std::span<const std::uint8_t> data, int type, std::string_view key) {
    switch (type) {
    case kCipherType3DES: return decryptUsing3DESWithKey(data, key);
    case kCipherTypeAES: return decryptUsingAESWithKey(data, key);
    default: return std::nullopt;
    }
}

std::optional<crypto::Bytes> encryptUsing3DESWithKey(std::span<const std::uint8_t> data, std::string_view key) {
    return run3DES(crypto::Operation::Encrypt, data, key);
}

std::optional<crypto::Bytes> decryptUsing3DESWithKey(std::span<const std::uint8_t> data, std::string_view key) {
    return run3DES(crypto::Operation::Decrypt, data, key);
}

std::optional<crypto::Bytes> encryptUsingAESWithKey(std::span<const std::uint8_t> data, std::string_view key) {
    return runAES(crypto::Operation::Encrypt, data, key);
}

std::optional<crypto::Bytes> decryptUsingAESWithKey(std::span<const std::uint8_t> data, std::string_view key) {
    return runAES(crypto::Operation::Decrypt, data, key);
}

std::array<std::uint8_t, 24> generateKeyWithString(std::string_view key) {
    auto digest = md5WithString(key);
    std::array<std::uint8_t, 24> k{};
    std::copy(digest.begin(), digest.end(), k.begin());
    // Bytes 16 to 23 repeat bytes 0 to 7, so the first and third DES keys are equal, which is what
    // makes this the two-key form.
    std::copy(digest.begin(), digest.begin() + 8, k.begin() + 16);
    // The digest is key material too. The returned array is the caller's to clear, as run3DES
    // does.
    explicit_bzero(digest.data(), digest.size());
    return k;
}

std::array<std::uint8_t, 16> md5WithString(std::string_view key) { return crypto::md5(upToZero(key)); }

std::optional<crypto::Bytes> base64Decoding(std::span<const std::uint8_t> data) {
    auto end = std::find(data.begin(), data.end(), std::uint8_t(0));
    // Covers both an empty buffer and one that begins with a zero byte.
    if (end == data.begin()) return std::nullopt;
    return crypto::base64DecodeLenient(std::string_view(reinterpret_cast<const char*>(data.data()), std::size_t(end - data.begin())));
}

void wipeSecret(std::string& text) { fnd::wipe(text); }

void wipeSecret(crypto::Bytes& bytes) { fnd::wipe(bytes); }
