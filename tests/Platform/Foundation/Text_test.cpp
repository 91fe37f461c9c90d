#include <gtest/gtest.h>

#include "Foundation/Charset.h"
#include "Foundation/Format.h"
#include "Foundation/Text.h"

using namespace fnd;
using namespace std::string_literals;

TEST(Text, Utf16UnitsCountAndCut) {
    // "a", "中" (3 UTF-8 bytes, 1 unit), U+1F600 (4 bytes, 2 units)
    std::string s = "a\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    EXPECT_EQ(text::utf16Length(s), 5u);
    struct Case {
        std::size_t n;
        std::string expected;
    } cases[] = {{0, ""}, {1, "a"}, {2, "a\xE4\xB8\xAD"}, {3, "a\xE4\xB8\xAD"}, {4, "a\xE4\xB8\xAD\xF0\x9F\x98\x80"}, {99, s}};
    for (const auto& c : cases) EXPECT_EQ(text::prefixUtf16(s, c.n), c.expected) << c.n;
    EXPECT_EQ(text::substringUtf16(s, 1, 1), "\xE4\xB8\xAD");
    EXPECT_EQ(text::substringUtf16(s, 4), "z");
    EXPECT_EQ(text::substringUtf16(s, 10), "");
    EXPECT_EQ(text::unitAt(s, 2), 0xD83D);
    EXPECT_EQ(text::unitAt(s, 3), 0xDE00);
    EXPECT_EQ(text::fromUtf16(text::toUtf16(s)), s);
}

TEST(Text, MalformedBytesNeverOverrun) {
    std::string bad[] = {"\xE4\xB8", "\xFF\xFE", "\xF0\x9F\x98", "\xC0\x80"};
    for (const auto& s : bad) {
        EXPECT_FALSE(text::isValidUtf8(s));
        EXPECT_EQ(text::utf16Length(s), s.size());  // each bad byte reads as one U+FFFD
        EXPECT_EQ(text::prefixUtf16(s, 1).size(), 1u);
        std::string replaced;
        for (std::size_t i = 0; i < s.size(); ++i) replaced += "\xEF\xBF\xBD";
        EXPECT_EQ(text::toValidUtf8("a" + s + "b"), "a" + replaced + "b");
    }
    EXPECT_TRUE(text::isValidUtf8(std::string("a\0b", 3)));
    EXPECT_EQ(text::toValidUtf8("\xE4\xB8\xAD\xEF\xBF\xBD"), "\xE4\xB8\xAD\xEF\xBF\xBD");
}

TEST(Text, BytesOfOtherCharacterSetsBecomeUtf8) {
    const struct {
        const char* charset;
        std::string bytes;
        std::optional<std::string> utf8;
    } cases[] = {
        {"Shift_JIS", "\x93\xfa\x96\x7b\xb1", "日本ｱ"},
        {"windows-1252", "caf\xe9 \x80", "café €"},
        {"ISO-8859-1", "\xe9", "é"},
        {"GB18030", "\xd6\xd0\xce\xc4\x81\x30\x81\x30", "中文\u0080"},
        {"Big5", "\xa4\xa4", "中"},
        {"ISO-2022-JP", "\x1b$B%F%9%H\x1b(B!", "テスト!"},
        {"UTF-8", "\xe4\xb8\xad", "中"},
        {"Shift_JIS", "\x93", std::nullopt},             // cut off inside a character
        {"UTF-8", "\xff", std::nullopt},                 // not valid in the set
        {"X-NO-SUCH-SET", "abc", std::nullopt},          // a set iconv does not know
        {"UTF-8//IGNORE", "a\xff" "b", std::nullopt},  // iconv's options are not taken from a name
        {"../../tmp/x", "abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(text::toUtf8FromCharset(c.bytes, c.charset), c.utf8) << c.charset << " " << c.bytes;
    // Longer than the conversion's buffer.
    EXPECT_EQ(text::toUtf8FromCharset(std::string(3000, '\xe9'), "windows-1252"), text::replaceAll(std::string(3000, 'x'), "x", "é"));
}

// Labels as the WHATWG Encoding Standard reads them, one of each set's labels over bytes that
// only that set reads so, beside labels no table knows and the standard's labels of no text; the
// 7-bit mail sets it reads as no text are read, as cards in them need.
TEST(Text, CharsetLabelsAreReadAsTheEncodingStandardReadsThem) {
    const struct {
        const char* label;
        std::string bytes;
        std::optional<std::string> utf8;
    } cases[] = {
        {"unicode-1-1-utf-8", "\xEF\xBB\xBF\xC3\xA9", "é"},  // its byte-order mark dropped
        {"866", "\x80", "А"},
        {"latin2", "\xB1", "ą"},
        {"l3", "\xA1", "Ħ"},
        {"latin4", "\xA1", "Ą"},
        {"cyrillic", "\xB0", "А"},
        {"arabic", "\xC7", "ا"},
        {"greek", "\xE1", "α"},
        {"logical", "\xE0", "א"},
        {"latin6", "\xA1", "Ą"},
        {"iso885913", "\xE0", "ą"},
        {"iso8859-14", "\xA1", "Ḃ"},
        {"l9", "\xA4", "€"},
        {"iso-8859-16", "\xA1", "Ą"},
        {"koi8", "\xC1", "а"},
        {"koi8-ru", "\xA4", "є"},
        {"x-mac-roman", "\x80", "Ä"},
        {"tis-620", "\xA1", "ก"},
        {"x-cp1250", "\x8A", "Š"},
        {"x-cp1251", "\x80", "Ђ"},
        {"latin1", "\x80", "€"},
        {"x-cp1253", "\xE1", "α"},
        {"iso-8859-9", "\xF0", "ğ"},
        {"x-cp1255", "\xE0", "א"},
        {"x-cp1256", "\xC7", "ا"},
        {"x-cp1257", "\xE0", "ą"},
        {"x-cp1258", "\x80", "€"},
        {"x-mac-ukrainian", "\x80", "А"},
        {"x-gbk", "\xE9\x46", "镕"},
        {"chinese", "\x95\x32\x82\x36", "𠀀"},
        {"cn-big5", "\x9D\xEE", "㗎"},
        {"x-euc-jp", "\xA4\xA2", "あ"},
        {"csiso2022jp", "\x1B$B$\"\x1B(I1\x1B(B", "あｱ"},
        {"windows-31j", "\\~\x88\x9F", "\\~亜"},
        {"ks_c_5601-1987", "\x8C\x63", "똠"},
        {"unicodefffe", "\xD8@\xDC\x0B", "𠀋"},
        {"csunicode", "@\xD8\x0B\xDC", "𠀋"},
        {"utf-16le", "\xFE\xFF\0A"s, "A"},  // the byte-order mark decides the order
        // Any case, ASCII blanks around it.
        {" \tKS_C_5601-1987\r\n", "\x8C\x63", "똠"},
        {"Shift_JIS", "\x5C", "\\"},
        // Not in the standard but known to iconv by that name; known to neither.
        {"UTF-7", "+AGE-", "a"},
        {"x-none", "abc", std::nullopt},
        // The 7-bit mail sets the standard reads as no text: read, escapes and shifts whole.
        {"csISO2022KR", "\x1B$)C\x0E\x30\x21\x0F", "가"},
        {"iso-2022-cn", "\x1B$)A\x0EMu\x0F", "王"},
        {"ISO-2022-CN-EXT", "\x1B$)A\x0E\x33\x42\x3E\x32\x0F", "陈静"},
        {"HZ-GB-2312", "a~{@n;*~}~~ ~\nb", "a李华~ b"},
        {"hz-gb-2312", "~{@n", "李"},  // left in two-byte mode at the end
        {"hz-gb-2312", "~{@", std::nullopt},  // half a character
        {"hz-gb-2312", "~x", std::nullopt},   // no escape
        {"hz-gb-2312", "\xC0\xEE", std::nullopt},  // 8-bit bytes
        // The standard's labels of no text.
        {"replacement", "abc", std::nullopt},
        {"x-user-defined", "\x80", std::nullopt},
        {"utf-16", "A", std::nullopt},  // half a character
    };
    for (const auto& c : cases) EXPECT_EQ(text::toUtf8FromLabel(c.bytes, c.label), c.utf8) << c.label;
    EXPECT_EQ(text::encodingForLabel("EUC-KR"), "CP949");
    EXPECT_EQ(text::encodingForLabel("GB2312"), "GB18030");
    EXPECT_EQ(text::encodingForLabel("Big5"), "BIG5-HKSCS");
    EXPECT_EQ(text::encodingForLabel("utf8 "), "UTF-8");
    EXPECT_EQ(text::encodingForLabel("UTF-7"), std::nullopt);
    EXPECT_EQ(text::encodingForLabel("utf-8 utf-8 utf-8 utf-8 x"), std::nullopt);
    EXPECT_TRUE(text::isKnownCharsetLabel("UTF-7"));
    EXPECT_TRUE(text::isKnownCharsetLabel("korean"));
    EXPECT_FALSE(text::isKnownCharsetLabel("x-none"));
}

// Converters are kept between texts: a text cut off inside ISO-2022-JP's two-byte set leaves its
// converter shifted into that set, and the next text starts in ASCII all the same.
TEST(Text, ACharacterSetsShiftStateEndsWithItsText) {
    EXPECT_EQ(text::toUtf8FromCharset("\x1b$B%", "ISO-2022-JP"), std::nullopt);
    EXPECT_EQ(text::toUtf8FromCharset("abc", "ISO-2022-JP"), "abc");
}

TEST(Text, CodePointRangesAreNotByteRanges) {
    EXPECT_TRUE(text::allInRange("中文", 0x4E00, 0x9FA5));
    EXPECT_FALSE(text::allInRange("中a", 0x4E00, 0x9FA5));
    EXPECT_FALSE(text::allInRange("", 0x4E00, 0x9FA5));
    EXPECT_EQ(text::countInRange("a中b文", 0x4E00, 0x9FA5), 2u);
}

// What a page or a document puts between tags or in an attribute of either quote cannot end them.
TEST(Text, MarkupEscapesEveryCharacterThatEndsATextOrAnAttribute) {
    EXPECT_EQ(text::escapeMarkup(R"(<a href="x?a=1&b='2'">)"), "&lt;a href=&quot;x?a=1&amp;b=&#39;2&#39;&quot;&gt;");
    EXPECT_EQ(text::escapeMarkup("中文 plain"), "中文 plain");
}

TEST(Text, NumericReadingOfTexts) {
    struct Case {
        const char* text;
        std::int64_t integer;
        double real;
    } cases[] = {
        {"12", 12, 12},         {"  -7 apples", -7, -7},   {"+3.5", 3, 3.5},        {"1703000000.250000", 1703000000, 1703000000.25},
        {"", 0, 0},             {"abc", 0, 0},             {"-", 0, 0},             {".5", 0, 0.5},
        {"1e3", 1, 1000},       {"2e", 2, 2},              {"inf", 0, 0},           {"0x10", 0, 0},
        {"99999999999999999999", INT64_MAX, 1e20},          {"-99999999999999999999", INT64_MIN, -1e20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::integerValue(c.text), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(text::doubleValue(c.text), c.real) << c.text;
    }
}

TEST(Format, ObjectsAndNumbers) {
    struct Case {
        std::string got, expected;
    } cases[] = {
        {format("%@/Configuration/%@", {"/lib", "Config.plist"}), "/lib/Configuration/Config.plist"},
        {format("%@_backup", {std::string("Key")}), "Key_backup"},
        {format("%d%%", {42}), "42%"},
        {format("%02X:%02x", {10, 255}), "0A:ff"},
        {format("%.2f MB", {1.005 * 1024 / 1024}), "1.00 MB"},
        {format("%lld", {9007199254740993LL}), "9007199254740993"},
        {format("%@ %@", {Value(3), Value("x")}), "3 x"},
        {format("%d and %@", {1}), "1 and (null)"},
        {format("100%", {}), "100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}
