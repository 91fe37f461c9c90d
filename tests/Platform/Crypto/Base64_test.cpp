#include <gtest/gtest.h>

#include <string>

#include "Crypto/Base64.h"

namespace {

std::string text(const std::optional<std::vector<std::uint8_t>>& d) { return d ? std::string(d->begin(), d->end()) : "<null>"; }

// RFC 4648, section 10 (test vectors).
const struct { const char* plain; const char* encoded; } kRfc4648[] = {
    {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, Rfc4648VectorsBothWaysStrictAndLenient) {
    for (const auto& v : kRfc4648) {
        EXPECT_EQ(crypto::base64Encode(std::string_view(v.plain)), v.encoded);
        EXPECT_EQ(text(crypto::base64Decode(v.encoded)), v.plain);
        EXPECT_EQ(text(crypto::base64DecodeLenient(v.encoded)), v.plain);
    }
}

TEST(Base64, EncodesEveryByteValueWithTheStandardAlphabet) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = std::uint8_t(i);
    const std::string enc = crypto::base64Encode(all);
    EXPECT_EQ(enc.size(), 344u);
    EXPECT_EQ(enc.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
    EXPECT_EQ(enc.substr(enc.size() - 8), "/P3+/w==");  // Python base64.b64encode(bytes(range(256)))
    EXPECT_EQ(crypto::base64Decode(enc), all);
    EXPECT_EQ(crypto::base64DecodeLenient(enc), all);
}

TEST(Base64, StrictDecodingRefusesBrokenPadding) {
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "Zg==Zg==", "Zm9v!", "Zm9\x80"})
        EXPECT_FALSE(crypto::base64Decode(bad)) << bad;
    EXPECT_EQ(text(crypto::base64Decode("Zm9v\nYmFy")), "foobar");  // line breaks are whitespace
}

TEST(Base64, LenientDecodingSkipsBlanksAndPaddingAnywhere) {
    const struct { const char* in; const char* out; } cases[] = {
        {" Zm 9v\r\nYm\tFy ", "foobar"},
        {"Zm=9v=Ym==Fy", "foobar"},
        {"Zm9vYg", "foob"},      // a last group of two characters: one byte
        {"Zm9vYmE", "fooba"},    // of three: two bytes
        {"Zh", "f"},             // spare bits are dropped
        {"==\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text(crypto::base64DecodeLenient(c.in)), c.out) << c.in;
    for (const char* bad : {"Zm9vY", "Z", "Zm9v-", "Zm9v_", "Zm9v\xc3\xa9"})
        EXPECT_FALSE(crypto::base64DecodeLenient(bad)) << bad;
    EXPECT_FALSE(crypto::base64DecodeLenient(std::string_view("Zm9v\0", 5)));
}

}  // namespace
