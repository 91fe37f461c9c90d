#include <gtest/gtest.h>

#include <string>

#include "Crypto/Cipher.h"

namespace {

using crypto::Algorithm;
using crypto::Bytes;
using crypto::Mode;
using crypto::Operation;
using crypto::Padding;

Bytes unhex(std::string_view h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(std::uint8_t(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct Vector {
    const char* source;
    Algorithm algorithm;
    Mode mode;
    Padding padding;
    const char* key;
    const char* iv;
    Bytes plain;
    const char* cipher;
};

const std::string kFips81Text = "Now is the time for all ";

const Vector kVectors[] = {
    // FIPS 81, appendix B, table B1 (ECB) and table C1 (CBC): the DES mode examples.
    {"FIPS 81 ECB", Algorithm::DES, Mode::ECB, Padding::None, "0123456789abcdef", "", bytes(kFips81Text),
     "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
    {"FIPS 81 CBC", Algorithm::DES, Mode::CBC, Padding::None, "0123456789abcdef", "1234567890abcdef", bytes(kFips81Text),
     "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"},
    // The FIPS 81 examples again with PKCS#7 padding: a whole block of 08 bytes is added (its
    // cipher block checked against OpenSSL).
    {"FIPS 81 ECB + PKCS#7", Algorithm::DES, Mode::ECB, Padding::PKCS7, "0123456789abcdef", "", bytes(kFips81Text),
     "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53086f9a1d74c94d4e"},
    {"FIPS 81 CBC + PKCS#7", Algorithm::DES, Mode::CBC, Padding::PKCS7, "0123456789abcdef", "1234567890abcdef",
     bytes(kFips81Text), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f662c16a27e4fcf277"},
    // NIST SP 800-67 (triple DES, the FIPS 46-3 algorithm), appendix B example, three keys.
    {"SP 800-67 TDEA ECB", Algorithm::TripleDES, Mode::ECB, Padding::None,
     "0123456789abcdef23456789abcdef01456789abcdef0123", "", bytes("The qufck brown fox jump"),
     "a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900"},
    // Triple DES with two keys and in CBC, PKCS#7 (checked against OpenSSL des-ede / des-ede3-cbc).
    {"TDEA two-key ECB + PKCS#7", Algorithm::TripleDES, Mode::ECB, Padding::PKCS7, "0123456789abcdef23456789abcdef01", "",
     bytes(kFips81Text), "b7835779ee26acb75d2731a8d9b401623dd3fc69a08cc6d95db28100613ac225"},
    {"TDEA three-key CBC + PKCS#7", Algorithm::TripleDES, Mode::CBC, Padding::PKCS7,
     "0123456789abcdef23456789abcdef01456789abcdef0123", "1234567890abcdef", bytes(kFips81Text),
     "f3c0ff026c023089656fbb169def7edb30ba36075d6f0176c55961ed6a941845"},
    // FIPS 197, appendix C.3 (AES-256) and C.1 (AES-128).
    {"FIPS 197 C.3", Algorithm::AES, Mode::ECB, Padding::None, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "", unhex("00112233445566778899aabbccddeeff"), "8ea2b7ca516745bfeafc49904b496089"},
    {"FIPS 197 C.1", Algorithm::AES, Mode::ECB, Padding::None, "000102030405060708090a0b0c0d0e0f", "",
     unhex("00112233445566778899aabbccddeeff"), "69c4e0d86a7b0430d8cdb78070b4c55a"},
    // NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt).
    {"SP 800-38A F.2.5", Algorithm::AES, Mode::CBC, Padding::None,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "000102030405060708090a0b0c0d0e0f",
     unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
           "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"),
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    // AES-256 with PKCS#7 on a short text (checked against OpenSSL aes-256-cbc / aes-256-ecb).
    {"AES-256 CBC + PKCS#7", Algorithm::AES, Mode::CBC, Padding::PKCS7,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "000102030405060708090a0b0c0d0e0f", bytes("abc"),
     "83286afe49594ce405a251bdb203750f"},
    {"AES-256 ECB + PKCS#7", Algorithm::AES, Mode::ECB, Padding::PKCS7,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "", bytes("abc"),
     "f0e5a0466a99bcffbae804580f1e6a73"},
};

TEST(Cipher, KnownAnswersBothWays) {
    for (const auto& v : kVectors) {
        const Bytes key = unhex(v.key), iv = unhex(v.iv), expected = unhex(v.cipher);
        const auto enc = crypto::encrypt(v.algorithm, v.mode, v.padding, key, iv, v.plain);
        ASSERT_TRUE(enc) << v.source;
        EXPECT_EQ(*enc, expected) << v.source;
        const auto dec = crypto::decrypt(v.algorithm, v.mode, v.padding, key, iv, expected);
        ASSERT_TRUE(dec) << v.source;
        EXPECT_EQ(*dec, v.plain) << v.source;
    }
}

TEST(Cipher, MissingIvIsAZeroBlock) {
    const Bytes key(32, 7), zero(16, 0), plain = bytes("forty-two bytes of text to run through it");
    for (auto padding : {Padding::PKCS7}) {
        EXPECT_EQ(crypto::encrypt(Algorithm::AES, Mode::CBC, padding, key, {}, plain),
                  crypto::encrypt(Algorithm::AES, Mode::CBC, padding, key, zero, plain));
    }
    // With a zero IV the first CBC block is the ECB block.
    const auto cbc = crypto::encrypt(Algorithm::DES, Mode::CBC, Padding::None, unhex("0123456789abcdef"), {}, bytes(kFips81Text));
    ASSERT_TRUE(cbc);
    EXPECT_EQ(Bytes(cbc->begin(), cbc->begin() + 8), unhex("3fa40e8a984d4815"));
}

TEST(Cipher, PaddingAddsOneToABlockAndRoundTripsEveryLength) {
    const Bytes key = unhex("0123456789abcdef23456789abcdef01");
    for (std::size_t n = 0; n <= 17; ++n) {
        const Bytes plain(n, std::uint8_t('a' + n));
        const auto enc = crypto::encrypt(Algorithm::TripleDES, Mode::CBC, Padding::PKCS7, key, {}, plain);
        ASSERT_TRUE(enc);
        EXPECT_EQ(enc->size(), (n / 8 + 1) * 8);
        EXPECT_EQ(crypto::decrypt(Algorithm::TripleDES, Mode::CBC, Padding::PKCS7, key, {}, *enc), plain) << n;
    }
}

TEST(Cipher, BadPaddingFailsCleanly) {
    const Bytes key(32, 0x42);
    // Build ciphertexts whose deciphered last block ends in chosen bytes.
    auto sealed = [&](Bytes lastBlock) {
        return *crypto::encrypt(Algorithm::AES, Mode::ECB, Padding::None, key, {}, lastBlock);
    };
    Bytes good(16, 0x41);
    good[15] = 2;
    good[14] = 2;
    ASSERT_TRUE(crypto::decrypt(Algorithm::AES, Mode::ECB, Padding::PKCS7, key, {}, sealed(good)));
    const struct { const char* why; std::size_t at; std::uint8_t value; } bad[] = {
        {"pad byte 0", 15, 0},
        {"pad byte beyond the block", 15, 17},
        {"pad byte 255", 15, 255},
        {"pad bytes disagree", 14, 3},
    };
    for (const auto& b : bad) {
        Bytes block = good;
        block[b.at] = b.value;
        EXPECT_FALSE(crypto::decrypt(Algorithm::AES, Mode::ECB, Padding::PKCS7, key, {}, sealed(block))) << b.why;
    }
    Bytes full(16, 16);
    EXPECT_EQ(crypto::decrypt(Algorithm::AES, Mode::ECB, Padding::PKCS7, key, {}, sealed(full)), Bytes{});
    // Empty or partial-block ciphertexts cannot carry padding.
    EXPECT_FALSE(crypto::decrypt(Algorithm::AES, Mode::CBC, Padding::PKCS7, key, {}, Bytes{}));
    EXPECT_FALSE(crypto::decrypt(Algorithm::AES, Mode::CBC, Padding::PKCS7, key, {}, Bytes(15, 1)));
    EXPECT_FALSE(crypto::decrypt(Algorithm::DES, Mode::ECB, Padding::PKCS7, Bytes(8, 1), {}, Bytes(12, 1)));
}

TEST(Cipher, RefusesWrongSizes) {
    const Bytes data(16, 0);
    const struct { Algorithm a; Mode m; Padding p; std::size_t key, iv, data; } bad[] = {
        {Algorithm::DES, Mode::ECB, Padding::None, 7, 0, 16},
        {Algorithm::DES, Mode::ECB, Padding::None, 16, 0, 16},
        {Algorithm::TripleDES, Mode::ECB, Padding::None, 8, 0, 16},
        {Algorithm::TripleDES, Mode::ECB, Padding::None, 32, 0, 16},
        {Algorithm::AES, Mode::ECB, Padding::None, 31, 0, 16},
        {Algorithm::AES, Mode::CBC, Padding::PKCS7, 32, 8, 16},   // IV of a DES block
        {Algorithm::DES, Mode::CBC, Padding::PKCS7, 8, 16, 16},   // IV of an AES block
        {Algorithm::AES, Mode::ECB, Padding::None, 32, 0, 15},    // not whole blocks
        {Algorithm::DES, Mode::CBC, Padding::None, 8, 8, 9},
    };
    for (const auto& b : bad) {
        const Bytes key(b.key, 1), iv(b.iv, 2), in(b.data, 3);
        for (auto op : {Operation::Encrypt, Operation::Decrypt}) {
            if (op == Operation::Encrypt && b.p == Padding::PKCS7 && b.key && b.iv == 0) continue;
            EXPECT_FALSE(crypto::crypt(op, b.a, b.m, b.p, key, iv, in))
                << int(b.a) << " key " << b.key << " iv " << b.iv << " data " << b.data;
        }
    }
    // Nothing to encipher without padding gives nothing, successfully.
    EXPECT_EQ(crypto::encrypt(Algorithm::AES, Mode::CBC, Padding::None, Bytes(32, 1), {}, Bytes{}), Bytes{});
}

TEST(Cipher, TripleDesWithOneKeyRepeatedIsDes) {
    // Encrypt-decrypt-encrypt collapses to single DES when the keys are equal, and the two-key
    // form is the three-key form with the first key last.
    const Bytes k1 = unhex("0123456789abcdef"), k2 = unhex("23456789abcdef01");
    Bytes k111 = k1, k121 = k1, k12 = k1;
    k111.insert(k111.end(), k1.begin(), k1.end());
    k111.insert(k111.end(), k1.begin(), k1.end());
    k121.insert(k121.end(), k2.begin(), k2.end());
    k121.insert(k121.end(), k1.begin(), k1.end());
    k12.insert(k12.end(), k2.begin(), k2.end());
    const Bytes plain = bytes(kFips81Text);
    EXPECT_EQ(crypto::encrypt(Algorithm::TripleDES, Mode::ECB, Padding::None, k111, {}, plain),
              unhex("3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"));
    EXPECT_EQ(crypto::encrypt(Algorithm::TripleDES, Mode::CBC, Padding::PKCS7, k12, {}, plain),
              crypto::encrypt(Algorithm::TripleDES, Mode::CBC, Padding::PKCS7, k121, {}, plain));
}

}  // namespace
