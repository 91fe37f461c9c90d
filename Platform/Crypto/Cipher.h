#pragma once
// Block ciphers of the phone's crypto service: DES, triple DES and AES in ECB or CBC mode, with or
// without PKCS#7 padding, one whole buffer at a time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace crypto {

using Bytes = std::vector<std::uint8_t>;  // the same type as fnd::Data

enum class Operation { Encrypt, Decrypt };
// Key sizes: DES 8 bytes; TripleDES 24 (three keys) or 16 (two keys: the third is the first
// again); AES 16, 24 or 32 (AES-128, -192, -256). DES parity bits are ignored and weak keys are
// accepted, as the phone's service does.
enum class Algorithm { DES, TripleDES, AES };
enum class Mode { ECB, CBC };
enum class Padding { None, PKCS7 };

std::size_t blockSize(Algorithm algorithm);

// Runs the cipher over the whole input. The IV is one block for CBC, or empty for a block of zero
// bytes (the phone's service reads a missing IV so); ECB ignores it. Empty result on success is
// possible (no padding, no input). Fails with no result on a key or IV of the wrong size, on input
// that is not whole blocks where padding does not apply, and on deciphered padding that is not
// well-formed PKCS#7 (which includes empty input).
std::optional<Bytes> crypt(Operation op, Algorithm algorithm, Mode mode, Padding padding,
                           std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> input);

inline std::optional<Bytes> encrypt(Algorithm a, Mode m, Padding p, std::span<const std::uint8_t> key,
                                    std::span<const std::uint8_t> iv, std::span<const std::uint8_t> input) {
    return crypt(Operation::Encrypt, a, m, p, key, iv, input);
}
inline std::optional<Bytes> decrypt(Algorithm a, Mode m, Padding p, std::span<const std::uint8_t> key,
                                    std::span<const std::uint8_t> iv, std::span<const std::uint8_t> input) {
    return crypt(Operation::Decrypt, a, m, p, key, iv, input);
}

}  // namespace crypto
