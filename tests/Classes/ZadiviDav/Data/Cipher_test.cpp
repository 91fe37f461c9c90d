/*
 * Tests the vault's ciphering from the bottom up: AES-256 blocks, MD5, the two ways a key is made
 * from a pass phrase, and the padded cipher built on them. The lower layers are held against
 * published vectors and the crypto library's answers for seeded random input. The padded cipher is
 * then opened by hand with the layers below it, so a failure there means little until the earlier
 * tests pass. The last tests cover the 40-byte container prefix and the free-space reserve, whose
 * probe outlives a test and has to be cleared again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "Crypto/Cipher.h"
#include "Crypto/Digest.h"
#include "VaultTestSupport.h"
#include "ZadiviDav/Data/Aes256.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/Md5.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"

namespace {

// Takes two digits a step and drops an odd one at the end, so "abc" gives the single byte 0xAB. A
// pair that holds no number makes std::stoi throw.
fnd::Data hex(std::string_view h) {
    fnd::Data d;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) d.push_back(std::uint8_t(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return d;
}

// Writes the high half of a byte first and in lower case, which the expected strings rely on: 0x3F
// becomes "3f".
std::string toHex(const std::uint8_t* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Both ways of running the blocks, each compared with the published vector and with nettle; the
// instruction path only where this CPU has the instructions.
struct AesPath {
    const char* name;
    // The last argument counts 16-byte blocks, not bytes, so callers divide the buffer size by 16.
    void (*encrypt)(const Aes256Context&, std::uint8_t*, std::uint32_t);
    void (*decrypt)(const Aes256Context&, std::uint8_t*, std::uint32_t);
};

std::vector<AesPath> aesPaths() {
    std::vector<AesPath> paths{{"portable", aes256_paths::encryptPortable, aes256_paths::decryptPortable}};
    // Calling the instruction path on a CPU without those instructions would stop the process, so
    // it joins the list only after this check.
    if (aes256_paths::aes256HasInstructions())
        paths.push_back({"instructions", aes256_paths::encryptInstructions, aes256_paths::decryptInstructions});
    return paths;
}

TEST(SafeBoxAes256, Fips197AppendixC3) {
    // FIPS-197 Appendix C.3, AES-256 example vector.
    fnd::Data key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    Aes256Context ctx;
    aes256Init(&ctx, key.data());
    // The schedule's last round key (round[14].k_sch of the same appendix).
    EXPECT_EQ(toHex(ctx.encRoundKeys[14], 16), "24fc79ccbf0979e9371ac23c6d68de36");
    for (const AesPath& path : aesPaths()) {
        fnd::Data block = hex("00112233445566778899aabbccddeeff");
        path.encrypt(ctx, block.data(), 1);
        EXPECT_EQ(toHex(block.data(), 16), "8ea2b7ca516745bfeafc49904b496089") << path.name;
        // Works in place on the ciphertext just made, so this step relies on the encryption above
        // having been right.
        path.decrypt(ctx, block.data(), 1);
        EXPECT_EQ(toHex(block.data(), 16), "00112233445566778899aabbccddeeff") << path.name;
    }
    fnd::Data block = hex("00112233445566778899aabbccddeeff");
    aes256EncryptBlock(&ctx, block.data());
    EXPECT_EQ(toHex(block.data(), 16), "8ea2b7ca516745bfeafc49904b496089");
    aes256DecryptBlock(&ctx, block.data());
    EXPECT_EQ(toHex(block.data(), 16), "00112233445566778899aabbccddeeff");
    aes256Done(&ctx);
    // Looks at the raw bytes of the context, so a round key left behind in any field after
    // aes256Done would show.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&ctx);
    EXPECT_TRUE(std::all_of(raw, raw + sizeof ctx, [](std::uint8_t b) { return b == 0; }));
}

TEST(SafeBoxAes256, AgreesWithNettleOnRandomKeysAndBuffers) {
    // The fixed seed repeats the same keys and buffers on each run, so the round number in a
    // failure message is enough to reproduce it.
    std::mt19937 g(7);
    for (int round = 0; round < 50; ++round) {
        fnd::Data key(32), buf(16 * (1 + g() % 20));  // past the instruction path's eight-block stride
        for (auto& b : key) b = std::uint8_t(g());
        for (auto& b : buf) b = std::uint8_t(g());
        // ECB without padding keeps the length and needs no initialisation vector, so the result
        // can be compared with the block functions byte for byte.
        auto expected = crypto::encrypt(crypto::Algorithm::AES, crypto::Mode::ECB, crypto::Padding::None, key, {}, buf);
        ASSERT_TRUE(expected);
        Aes256Context ctx;
        aes256Init(&ctx, key.data());
        for (const AesPath& path : aesPaths()) {
            fnd::Data mine = buf;
            path.encrypt(ctx, mine.data(), std::uint32_t(mine.size() / 16));
            ASSERT_EQ(mine, *expected) << path.name << " round " << round;
            path.decrypt(ctx, mine.data(), std::uint32_t(mine.size() / 16));
            ASSERT_EQ(mine, buf) << path.name << " round " << round;
        }
        // The public functions, with a partial block at the end that stays as it is.
        fnd::Data mine = buf;
        // The length is now 16n + 1, and the odd byte must come through both directions unchanged.
        mine.push_back(0xA5);
        // Unlike the path functions, this one takes a length in bytes.
        aes256EncryptEcb(mine.data(), std::uint32_t(mine.size()), &ctx);
        ASSERT_EQ(fnd::Data(mine.begin(), mine.end() - 1), *expected);
        EXPECT_EQ(mine.back(), 0xA5);
        aes256DecryptEcb(mine.data(), std::uint32_t(mine.size()), &ctx);
        ASSERT_EQ(fnd::Data(mine.begin(), mine.end() - 1), buf);
    }
}

TEST(SafeBoxMd5, Rfc1321TestSuite) {
    // RFC 1321 appendix A.5.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The 62-character text has no room left in its 64-byte block for the end marker and the
    // 8-byte length, so padding spills into a second block; the 80-character one fills a block
    // with data first.
    for (auto [text, digest] : cases) {
        std::uint8_t out[16];
        ASSERT_NE(md5OfBuffer(text, std::strlen(text), out, sizeof out), nullptr);
        EXPECT_EQ(toHex(out, 16), digest) << text;
    }
    // One byte too small for a digest: the call must return null instead of writing a shortened
    // one.
    std::uint8_t small[15];
    EXPECT_EQ(md5OfBuffer("a", 1, small, sizeof small), nullptr);
}

TEST(SafeBoxMd5, AgreesWithNettleAcrossPieceBoundaries) {
    std::mt19937 g(11);
    for (int round = 0; round < 40; ++round) {
        // Lengths run from 0 to 299. At zero the loop below never runs, and md5Final directly
        // follows md5Init.
        fnd::Data d(g() % 300);
        for (auto& b : d) b = std::uint8_t(g());
        auto expected = crypto::md5(d.data(), d.size());
        // Fed in uneven pieces, so the buffered path is exercised too.
        Md5Context ctx;
        md5Init(&ctx);
        std::size_t at = 0;
        while (at < d.size()) {
            // Pieces of 1 to 70 bytes, cut to what is left. They may be shorter or longer than
            // MD5's 64-byte block, so a block can be filled across several calls or within one.
            std::size_t piece = std::min<std::size_t>(1 + g() % 70, d.size() - at);
            md5Update(&ctx, d.data() + at, piece);
            at += piece;
        }
        std::uint8_t out[16];
        md5Final(out, &ctx);
        ASSERT_TRUE(std::equal(out, out + 16, expected.begin())) << "length " << d.size();
    }
}

TEST(SafeBoxKeyDerivation, ReversedAndTwiceFromDigests) {
    // The escape ends before Z, which is no hex digit, so the key is the bytes 61 62 01 5A.
    // Reversed it is 5A 01 62 61, different enough to show which half holds which digest.
    const std::string key = "ab\x01Z";
    std::uint8_t rev[32], twice[32];
    // Both derivations start with the MD5 of the key. Here the second half is the MD5 of the
    // reversed key, in the next call it is the MD5 of the first half.
    ASSERT_NE(deriveKeyMd5Reversed(key.data(), key.size(), rev, 32), nullptr);
    ASSERT_NE(deriveKeyMd5Twice(key.data(), key.size(), twice, 32), nullptr);
    auto first = crypto::md5(key);
    auto reversed = crypto::md5(std::string(key.rbegin(), key.rend()));
    // Hashes the sixteen raw digest bytes, not their hex text.
    auto second = crypto::md5(first.data(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), rev));
    EXPECT_TRUE(std::equal(reversed.begin(), reversed.end(), rev + 16));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), twice));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), twice + 16));

    std::uint8_t fromNull[32], fromEmpty[32], small[31];
    // A null key counts as an empty one, and the length of 5 given with it must be ignored.
    deriveKeyMd5Reversed(nullptr, 5, fromNull, 32);
    deriveKeyMd5Reversed("", 0, fromEmpty, 32);
    EXPECT_TRUE(std::equal(fromNull, fromNull + 32, fromEmpty));
    EXPECT_EQ(deriveKeyMd5Twice(key.data(), key.size(), small, sizeof small), nullptr);
}

TEST(SafeBoxPassKeyCipher, PaddingLengthsAndRoundTrip) {
    fnd::Data sixteen(16, 0x41), fifteen(15, 0x42);
    fnd::Data enc16 = mediaEncodeWithFormat(sixteen, "key");
    // Padding is always added: 16 bytes gain a whole block and become 32, while 15 bytes and none
    // at all both become 16.
    ASSERT_EQ(enc16.size(), 32u);
    EXPECT_EQ(mediaEncodeWithFormat(fifteen, "key").size(), 16u);
    EXPECT_EQ(mediaEncodeWithFormat({}, "key").size(), 16u);

    // The last block of a 16-byte buffer is all padding: fifteen zeros and 0x10.
    fnd::Data raw = enc16;
    std::uint8_t k[32];
    // Derives the key by hand and deciphers without the padding step, since mediaDecodeWithFormat
    // would strip the very bytes to be looked at. It also pins which derivation this format uses.
    deriveKeyMd5Reversed("key", 3, k, 32);
    Aes256Context ctx;
    aes256Init(&ctx, k);
    aes256DecryptEcb(raw.data(), 32, &ctx);
    fnd::Data lastBlock(raw.begin() + 16, raw.end());
    fnd::Data expectedPad(15, 0);
    expectedPad.push_back(0x10);
    EXPECT_EQ(lastBlock, expectedPad);

    EXPECT_EQ(mediaDecodeWithFormat(enc16, "key"), sixteen);
    EXPECT_EQ(mediaSfbDecodeWithFormat(mediaSfbEncodeWithFormat(fifteen, "pw"), "pw"), fifteen);
    // The variants differ only in their key, so their outputs differ.
    EXPECT_NE(mediaSfbEncodeWithFormat(fifteen, "pw"), mediaEncodeWithFormat(fifteen, "pw"));
    // One empty key has a pointer and the other has none, yet both must give the same cipher text.
    EXPECT_EQ(mediaEncodeWithFormat(fifteen, ""), mediaEncodeWithFormat(fifteen, std::string_view()));
}

// A block whose deciphered last byte is the given value.
fnd::Data blockEndingWith(std::uint8_t last) {
    // The filler is 0x33 and not zero, so a block ending in 16 or 1 is accepted on its last byte
    // alone.
    fnd::Data plain(16, 0x33);
    plain.back() = last;
    std::uint8_t k[32];
    deriveKeyMd5Reversed("key", 3, k, 32);
    Aes256Context ctx;
    aes256Init(&ctx, k);
    aes256EncryptEcb(plain.data(), 16, &ctx);
    return plain;
}

// The call returns the plain length or -1. With one block, a last byte of 1 leaves 16 - 1 = 15 and
// 16 leaves 0, while 0 or anything above 16 cannot be a padding length.
TEST(SafeBoxPassKeyCipher, BadPaddingIsAFailureNeverAnOverread) {
    struct Case {
        const char* name;
        fnd::Data buffer;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"pad 0", blockEndingWith(0), -1},
        {"pad 17", blockEndingWith(17), -1},
        {"pad 255", blockEndingWith(255), -1},
        {"pad 16 on one block", blockEndingWith(16), 0},
        {"pad 1", blockEndingWith(1), 15},
        {"not whole blocks", fnd::Data(17, 1), -1},
        {"empty", fnd::Data{}, -1},
    };
    for (const auto& c : cases) {
        fnd::Data b = c.buffer;
        EXPECT_EQ(decryptWithPassKey(b.data(), b.size(), "key"), c.expected) << c.name;
    }
    // A result under one byte is nothing, as is a wrong key that breaks the padding.
    EXPECT_FALSE(mediaDecodeWithFormat(blockEndingWith(16), "key"));
    int nothing = 0;
    // A wrong key leaves a practically random last byte, and 16 of its 256 values pass as padding.
    // About 60 of the 64 tries should therefore fail, and the limit of 48 leaves room for chance.
    for (int i = 0; i < 64; ++i) {
        fnd::Data enc = mediaEncodeWithFormat(fnd::Data(40, std::uint8_t(i)), "right");
        if (!mediaDecodeWithFormat(enc, "wrong")) ++nothing;
    }
    EXPECT_GT(nothing, 48);
}

TEST(SafeBoxContainerPrefix, FortyBytes) {
    std::uint8_t p[40];
    // Filled with a value the prefix does not use, so the zeros checked below must have been
    // written by the call.
    std::memset(p, 0xAA, sizeof p);
    EXPECT_EQ(makeContainerPrefix(nullptr), 0);
    ASSERT_EQ(makeContainerPrefix(p), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 22), "VeltoTrelvaneZadividav");
    EXPECT_EQ(p[22], 2);
    EXPECT_EQ(p[23], 1);
    EXPECT_TRUE(std::all_of(p + 24, p + 40, [](std::uint8_t b) { return b == 0; }));
}

TEST(SafeBoxFreeSpace, ReserveOfOneHundredMiB) {
    setFreeSpaceProbe([] { return std::optional<std::uint64_t>(104857600 + 5); });
    EXPECT_EQ(usableFreeSpace(), 5u);
    // Less than the reserve must give 0; a plain unsigned subtraction would wrap round to a huge
    // amount.
    setFreeSpaceProbe([] { return std::optional<std::uint64_t>(1000); });
    EXPECT_EQ(usableFreeSpace(), 0u);
    // Takes the made-up figure away, which would otherwise stay in force for later tests.
    setFreeSpaceProbe({});
}

}  // namespace
