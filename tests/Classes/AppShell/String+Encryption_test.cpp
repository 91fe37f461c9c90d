#include <gtest/gtest.h>

#include <string>

#include "AppShell/Data+md5.h"
#include "AppShell/String+Encryption.h"
#include "AppShell/String+MD5.h"

namespace {

TEST(StringEncryption, Base64Encoding) {
    // RFC 4648, section 10, plus UTF-8 text.
    EXPECT_FALSE(base64Encoding(""));
    EXPECT_EQ(base64Encoding("f"), "Zg==");
    EXPECT_EQ(base64Encoding("fo"), "Zm8=");
    EXPECT_EQ(base64Encoding("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64Encoding("\xe4\xb8\xad"), "5Lit");
    const std::string longText(100, 'x');  // no line breaks however long
    EXPECT_EQ(base64Encoding(longText)->find('\n'), std::string::npos);
}

TEST(StringEncryption, Base64DecodingQuirks) {
    const struct { const char* in; const char* out; } good[] = {
        {"Zm9vYmFy", "foobar"},
        {"Zm9v YmFy", "foobar"},
        {"Zm9v\r\nYmFy\n", "foobar"},
        {"Z=m9vY=mFy", "foobar"},
        {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
        {"Zm9vYg==", "foob"},
    };
    for (const auto& g : good) EXPECT_EQ(base64Decoding(g.in), g.out) << g.in;
    const char* bad[] = {
        "",          // empty
        "Zm9vY",     // a last group of a single character
        "Zm9vY===",  // still a single character
        "Zm9v*mFy",  // outside the alphabet
        "Zm9v-_",    // the URL alphabet is not this one
        "5Lit",      // decodes to UTF-8 bytes, which are not ASCII
    };
    for (const char* b : bad) EXPECT_FALSE(base64Decoding(b)) << b;
    EXPECT_EQ(base64Decoding("  \n"), "");  // not empty, but nothing left to decode
}

TEST(StringEncryption, Md5CaseAndZeroCharacter) {
    // RFC 1321 test suite: "abc" and "message digest".
    EXPECT_EQ(md5String("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5(fnd::Data{'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5String("message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
    // A text is digested up to its first zero character; a byte buffer is digested whole.
    const std::string withZero("abc\0def", 7);
    EXPECT_EQ(md5String(withZero), md5String("abc"));
    EXPECT_EQ(md5(std::string_view(withZero)), md5("abc"));
    EXPECT_NE(md5(fnd::Data(withZero.begin(), withZero.end())), md5("abc"));
    EXPECT_EQ(md5String(std::string("\0x", 2)), "D41D8CD98F00B204E9800998ECF8427E");  // RFC 1321: ""
}

}  // namespace
