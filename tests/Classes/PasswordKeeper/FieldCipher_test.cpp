// The keeper's field cipher and Base64 reading on byte buffers.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Text.h"
#include "PasswordKeeper/Data+Encryption.h"

namespace {
// Keeps zero bytes when given a std::string, whose length is carried along; a plain literal ends
// at its first zero.
crypto::Bytes bytes(std::string_view s) { return crypto::Bytes(s.begin(), s.end()); }
std::string hex(const auto& b) { return fnd::text::hex(b.data(), b.size()); }
}  // namespace

TEST(FieldCipher, TripleDESPadsToWholeBlocksAndReadsBack) {
    // Padding is added even to whole blocks of 8, so 8 bytes become 16 and an empty text still
    // gives one block.
    struct Case {
        std::size_t plain, cipher;
    } cases[] = {{0, 8}, {7, 8}, {8, 16}, {16, 24}};
    for (const auto& c : cases) {
        crypto::Bytes plain(c.plain, 'x');
        auto cipher = encryptWithAlgorithmType(plain, kCipherType3DES, "master1");
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), c.cipher) << c.plain;
        EXPECT_EQ(decryptWithAlgorithmType(*cipher, kCipherType3DES, "master1"), plain);
        auto wrong = decryptWithAlgorithmType(*cipher, kCipherType3DES, "master2");
        // A wrong key mostly shows as broken padding, but the padding can come out valid by
        // chance, so other bytes are accepted as well as none.
        EXPECT_TRUE(!wrong || *wrong != plain);
    }
    // Seven bytes are not a whole block, so there is nothing to decipher.
    EXPECT_FALSE(decryptWithAlgorithmType(bytes("7 bytes"), kCipherType3DES, "k"));
    for (int type : {-1, 1, 3})
        EXPECT_FALSE(encryptWithAlgorithmType(bytes("x"), type, "k")) << type;
}

TEST(FieldCipher, TheKeyIsTheMD5OfTheTextUpToAZeroByte) {
    // RFC 1321, A.5: MD5("abc").
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(hex(md5WithString("abc")), digest);
    // Triple DES takes 24 key bytes: the 16 of the digest, then its first 8 again, which are 16
    // hex digits.
    EXPECT_EQ(hex(generateKeyWithString("abc")), digest + digest.substr(0, 16));
    // The explicit length 7 carries the zero byte and the text after it into the call; the key
    // still equals that of abc.
    EXPECT_EQ(encryptUsing3DESWithKey(bytes("field"), std::string_view("abc\0def", 7)), encryptUsing3DESWithKey(bytes("field"), "abc"));
}

TEST(FieldCipher, AESKeysFillAZeroedBufferAndLongerOnesAreRefused) {
    const crypto::Bytes plain = bytes("notes of an account");
    auto shortKey = encryptWithAlgorithmType(plain, kCipherTypeAES, "k");
    ASSERT_TRUE(shortKey);
    // 19 bytes are padded to two AES blocks of 16.
    EXPECT_EQ(shortKey->size(), 32u);
    // One letter and 31 zero bytes spell out the 32-byte buffer the short key is placed in.
    EXPECT_EQ(shortKey, encryptUsingAESWithKey(plain, std::string("k") + std::string(31, '\0')));
    const std::string full(32, 'K');
    auto cipher = encryptWithAlgorithmType(plain, kCipherTypeAES, full);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(decryptWithAlgorithmType(*cipher, kCipherTypeAES, full), plain);
    for (std::size_t n : {33, 40}) {
        EXPECT_FALSE(encryptWithAlgorithmType(plain, kCipherTypeAES, std::string(n, 'K'))) << n;
        // The cipher was made with 32 of the same letter, so a key cut down to 32 would decipher
        // it; the refusal shows that none is cut.
        EXPECT_FALSE(decryptWithAlgorithmType(*cipher, kCipherTypeAES, std::string(n, 'K'))) << n;
    }
}

TEST(FieldCipher, Base64ReadsUpToTheFirstZeroByte) {
    // Spaces and line ends are skipped, other foreign characters refuse the whole text. The
    // lengths 9 and 5 keep the embedded zeros in the input; a zero in front leaves nothing to
    // read, which counts as none.
    struct Case {
        std::string in;
        std::optional<std::string> out;
    } cases[] = {
        {"TWE=", "Ma"},
        {"TW E=", "Ma"},
        {"TWFu\n", "Man"},
        {std::string("TWE=\0TWFu", 9), "Ma"},
        {"T", std::nullopt},
        {"TW!E", std::nullopt},
        {"", std::nullopt},
        {std::string("\0TWE=", 5), std::nullopt},
    };
    for (const auto& c : cases) {
        auto out = base64Decoding(bytes(c.in));
        EXPECT_EQ(out.has_value(), c.out.has_value()) << c.in;
        if (out && c.out) {
            EXPECT_EQ(std::string(out->begin(), out->end()), *c.out) << c.in;
        }
    }
}

TEST(FieldCipher, WipingOverwritesTheWholeBuffer) {
    std::string secret = "a long master password, longer than the small-text buffer";
    secret.resize(4);  // the rest of the old text still sits in the buffer
    // Address and capacity are noted before wiping. The same address afterwards shows that the
    // buffer was not replaced, so the old pointer may still be read over its full capacity.
    const char* buffer = secret.data();
    const std::size_t capacity = secret.capacity();
    wipeSecret(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.data(), buffer);
    EXPECT_EQ(std::string(buffer, capacity), std::string(capacity, '\0'));
}
