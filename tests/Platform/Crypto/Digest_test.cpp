#include <gtest/gtest.h>

#include <string>

#include "Crypto/Digest.h"

namespace {

// RFC 1321, appendix A.5 ("MD5 test suite").
TEST(Md5, Rfc1321TestSuite) {
    const struct { const char* in; const char* out; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(crypto::hex(crypto::md5(c.in)), c.out) << '"' << c.in << '"';
}

TEST(Md5, PiecesGiveTheSameDigestAndTheObjectStartsOver) {
    const std::string text = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    crypto::Md5 m;
    for (std::size_t i = 0; i < text.size(); i += 7) m.update(std::string_view(text).substr(i, 7));
    EXPECT_EQ(crypto::hex(m.finish()), "57edf4a22be3c955ac49da2e2107b67a");
    m.update("abc");
    EXPECT_EQ(crypto::hex(m.finish()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Hex, CaseAndEmbeddedZeroBytes) {
    const unsigned char bytes[] = {0x00, 0xab, 0x0f, 0xf0};
    EXPECT_EQ(crypto::hex(bytes, sizeof bytes), "00ab0ff0");
    EXPECT_EQ(crypto::hex(bytes, sizeof bytes, true), "00AB0FF0");
    EXPECT_EQ(crypto::hex(bytes, 0), "");
}

}  // namespace
