#include "Crypto/Cipher.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstring>
#include <string.h>  // explicit_bzero

namespace crypto {

namespace {

// nettle's block functions in the one signature its CBC helpers take.
template <typename Ctx, void (*F)(const Ctx*, std::size_t, std::uint8_t*, const std::uint8_t*)>
void call(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    F(static_cast<const Ctx*>(ctx), length, dst, src);
}

// The key schedule of one cipher, set up for one direction.
struct Schedule {
    union {
        des_ctx des;
        des3_ctx des3;
        aes128_ctx aes128;
        aes192_ctx aes192;
        aes256_ctx aes256;
    } ctx;
    nettle_cipher_func* run = nullptr;
    std::size_t block = 0;

    ~Schedule() { explicit_bzero(&ctx, sizeof ctx); }

    bool setUp(Algorithm algorithm, Operation op, std::span<const std::uint8_t> key) {
        const bool enc = op == Operation::Encrypt;
        switch (algorithm) {
        case Algorithm::DES:
            if (key.size() != DES_KEY_SIZE) return false;
            des_set_key(&ctx.des, key.data());  // a weak key still yields a usable schedule
            run = enc ? &call<des_ctx, des_encrypt>
                      : &call<des_ctx, des_decrypt>;
            block = DES_BLOCK_SIZE;
            return true;
        case Algorithm::TripleDES: {
            std::uint8_t k[DES3_KEY_SIZE];
            if (key.size() == DES3_KEY_SIZE) {
                std::memcpy(k, key.data(), DES3_KEY_SIZE);
            } else if (key.size() == 2 * DES_KEY_SIZE) {
                std::memcpy(k, key.data(), 2 * DES_KEY_SIZE);
                std::memcpy(k + 2 * DES_KEY_SIZE, key.data(), DES_KEY_SIZE);
            } else {
                return false;
            }
            des3_set_key(&ctx.des3, k);
            explicit_bzero(k, sizeof k);
            run = enc ? &call<des3_ctx, des3_encrypt>
                      : &call<des3_ctx, des3_decrypt>;
            block = DES3_BLOCK_SIZE;
            return true;
        }
        case Algorithm::AES:
            block = AES_BLOCK_SIZE;
            switch (key.size()) {
            case AES128_KEY_SIZE:
                enc ? aes128_set_encrypt_key(&ctx.aes128, key.data()) : aes128_set_decrypt_key(&ctx.aes128, key.data());
                run = enc ? &call<aes128_ctx, aes128_encrypt>
                          : &call<aes128_ctx, aes128_decrypt>;
                return true;
            case AES192_KEY_SIZE:
                enc ? aes192_set_encrypt_key(&ctx.aes192, key.data()) : aes192_set_decrypt_key(&ctx.aes192, key.data());
                run = enc ? &call<aes192_ctx, aes192_encrypt>
                          : &call<aes192_ctx, aes192_decrypt>;
                return true;
            case AES256_KEY_SIZE:
                enc ? aes256_set_encrypt_key(&ctx.aes256, key.data()) : aes256_set_decrypt_key(&ctx.aes256, key.data());
                run = enc ? &call<aes256_ctx, aes256_encrypt>
                          : &call<aes256_ctx, aes256_decrypt>;
                return true;
            default:
                return false;
            }
        }
        return false;
    }
};

// Length of well-formed PKCS#7 padding at the end of whole blocks, or 0 when it is not. Every
// padding byte is looked at whatever the last byte says, so the time taken does not tell how far
// the padding was good.
std::size_t paddingLength(const Bytes& plain, std::size_t block) {
    if (plain.empty() || plain.size() % block) return 0;
    const std::size_t n = plain.back();
    unsigned bad = (n == 0) | (n > block);
    for (std::size_t i = 1; i <= block; ++i) {
        const bool inPad = i <= n;
        bad |= inPad & (plain[plain.size() - i] != n);
    }
    return bad ? 0 : n;
}

}  // namespace

std::size_t blockSize(Algorithm algorithm) {
    return algorithm == Algorithm::AES ? AES_BLOCK_SIZE : DES_BLOCK_SIZE;
}

std::optional<Bytes> crypt(Operation op, Algorithm algorithm, Mode mode, Padding padding,
                           std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> input) {
    Schedule s;
    if (!s.setUp(algorithm, op, key)) return std::nullopt;
    const std::size_t bs = s.block;

    std::uint8_t chain[AES_BLOCK_SIZE] = {};
    if (mode == Mode::CBC && !iv.empty()) {
        if (iv.size() != bs) return std::nullopt;
        std::memcpy(chain, iv.data(), bs);
    }

    Bytes buf;
    const bool encrypting = op == Operation::Encrypt;
    if (encrypting && padding == Padding::PKCS7) {
        const std::size_t pad = bs - input.size() % bs;
        buf.reserve(input.size() + pad);
        buf.assign(input.begin(), input.end());
        buf.insert(buf.end(), pad, static_cast<std::uint8_t>(pad));
    } else {
        if (input.size() % bs) return std::nullopt;
        if (!encrypting && padding == Padding::PKCS7 && input.empty()) return std::nullopt;
        buf.assign(input.begin(), input.end());
    }

    // nettle's primitives and CBC both work in place.
    if (!buf.empty()) {
        if (mode == Mode::ECB) {
            s.run(&s.ctx, buf.size(), buf.data(), buf.data());
        } else if (encrypting) {
            cbc_encrypt(&s.ctx, s.run, bs, chain, buf.size(), buf.data(), buf.data());
        } else {
            cbc_decrypt(&s.ctx, s.run, bs, chain, buf.size(), buf.data(), buf.data());
        }
    }

    if (!encrypting && padding == Padding::PKCS7) {
        const std::size_t pad = paddingLength(buf, bs);
        if (!pad) {
            explicit_bzero(buf.data(), buf.size());
            return std::nullopt;
        }
        buf.resize(buf.size() - pad);
    }
    return buf;
}

}  // namespace crypto
