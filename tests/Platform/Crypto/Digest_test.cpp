#include <gtest/gtest.h>

#include <string>

#include "Crypto/Digest.h"
#include "Foundation/Text.h"

namespace {

std::string hex(const crypto::Md5Digest& d) { return fnd::text::hex(d.data(), d.size()); }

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
    for (const auto& c : cases) EXPECT_EQ(crypto::md5Hex(c.in), c.out) << '"' << c.in << '"';
}

TEST(Md5, PiecesGiveTheSameDigestAndTheObjectStartsOver) {
    const std::string text = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    crypto::Md5 m;
    for (std::size_t i = 0; i < text.size(); i += 7) m.update(std::string_view(text).substr(i, 7));
    EXPECT_EQ(hex(m.finish()), "57edf4a22be3c955ac49da2e2107b67a");
    m.update("abc");
    EXPECT_EQ(hex(m.finish()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, HexDigitsInEitherCaseAndZeroBytesDigested) {
    // RFC 1321 "abc" again, in upper case; a zero byte is data like any other here.
    EXPECT_EQ(crypto::md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_NE(crypto::md5Hex(std::string_view("abc\0", 4)), crypto::md5Hex("abc"));
}

}  // namespace
