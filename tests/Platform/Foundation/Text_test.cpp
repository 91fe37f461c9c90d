#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Charset.h"
#include "Foundation/Format.h"
#include "Foundation/Text.h"
#include "support/Shell.h"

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
        // Without a mark: "UTF-16" big-endian (RFC 2781), unless ASCII characters' zero bytes show
        // the other order; a label the standard reads little-endian turns big-endian the same way.
        // A few ideographs show no order (一 is 4E 00, "N" the other way round), and bytes that
        // are UTF-16 in one order only show that one.
        {"UTF-16", "\x73\x8B\x5C\x0F\x66\x0E", "王小明"},
        {"utf-16", "\x4E\x00\x4E\x8C"s, "一二"},
        {"utf-16", "S\0m\0i\0t\0h\0"s, "Smith"},
        {"ucs-2", "\0S\0m\0i\0t\0h"s, "Smith"},
        {"utf-16", "\xDC\x00\x41\x00"s, "ÜA"},
        {"utf-16be", "S\0m\0"s, "匀洀"},  // an order the label names stands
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

// ISO-2022-CN and -CN-EXT as glibc's iconv writes them: it designates CNS 11643 plane 1 inside a
// shifted run whenever traditional text starts with a character GB2312 also has, and GB2312 again
// inside a run of CNS; plane 2 comes by SS2, planes 3 to 7 and ISO-IR-165 in -CN-EXT only, and
// each line designates again what it uses. Every line reads as the text written, alone and with
// the others.
TEST(Text, Iso2022CnWrittenByIconvReadsAsTheTextWritten) {
    const std::vector<std::string> common = {"中華民國", "台北市信義區", "重慶南路一段122號", "義大利", "臺灣们",
                                             "國语", "華乂华", "中华民国 中華民國", "龘", "a丨b", "Tel: 02-2311-3731"};
    const std::vector<std::string> extended = {"丨𠁕", "中厾華", "樑柱"};
    for (const char* set : {"ISO-2022-CN", "ISO-2022-CN-EXT"}) {
        SCOPED_TRACE(set);
        std::vector<std::string> lines = common;
        if (std::string_view(set) == "ISO-2022-CN-EXT") lines.insert(lines.end(), extended.begin(), extended.end());
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
        const std::string bytes = shell::output("printf '%s' '" + text + "' | iconv -f UTF-8 -t " + set);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(text::toUtf8FromCharset(bytes, set), text);
        std::size_t at = 0;
        for (const std::string& line : lines) {
            const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
            EXPECT_EQ(text::toUtf8FromCharset(bytes.substr(at, end - at), set), line);
            at = end + 1;
        }
    }
    // Characters of CNS 11643 plane 2 (by SS2) and planes 3 to 7 (by SS3) outside a shifted run,
    // which glibc's writer follows with bytes no reader takes for the characters meant: each such
    // text reads as written or not at all.
    for (const char* set : {"ISO-2022-CN", "ISO-2022-CN-EXT"}) {
        for (const std::string line : {"a浟迨鳧", "鬙茧,憖糜熸卍", "佮演,", "諠,嬬嵹bZ", "浟迨", "浟b", "乂y", "x浟 y", "椥b中"}) {
            const std::string bytes = shell::output("printf '%s' '" + line + "' | iconv -f UTF-8 -t " + set);
            ASSERT_FALSE(bytes.empty());
            EXPECT_THAT(text::toUtf8FromCharset(bytes, set), testing::AnyOf(testing::Eq(std::nullopt), testing::Eq(line))) << set;
        }
    }
}

// Hand-written sequences: a designation counts from where it stands, in or out of a shifted run,
// and SI returns to ASCII without forgetting it; a line ends its designations and must not end in
// a shifted run; a shift to nothing designated, half a character, an escape the set does not have
// or an 8-bit byte is no text of the set.
TEST(Text, Iso2022CnHonoursEveryDesignationAndRefusesWhatItCannotRead) {
    const struct {
        const char* what;
        const char* set;
        std::string bytes;
        std::optional<std::string> utf8;
    } cases[] = {
        {"GB2312 then CNS inside SO", "ISO-2022-CN", "\x1B$)A\x0EVP\x1B$)Ga^FaYO\x0F", "中華民國"},
        {"CNS then GB2312 inside SO", "ISO-2022-CN", "\x1B$)G\x0EYO\x1B$)ASo\x0F", "國语"},
        {"the later designation before SO", "ISO-2022-CN", "\x1B$)A\x1B$)G\x0E" "a^\x0F", "華"},
        {"SI to ASCII and SO back", "ISO-2022-CN", "\x1B$)A\x0EVP\x0FVP\x0EVP\x0F", "中VP中"},
        {"space and tab inside SO", "ISO-2022-CN", "\x1B$)A\x0EVP \tVP\x0F", "中 \t中"},
        {"left shifted at the end", "ISO-2022-CN", "\x1B$)A\x0EVP", "中"},
        {"SS2 inside SO", "ISO-2022-CN", "\x1B$)G\x0E" "a^\x1B$*H\x1BN!!a^\x0F", "華乂華"},
        {"SS2 in ASCII", "ISO-2022-CN", "x\x1B$*H\x1BN!!y", "x乂y"},
        {"SS3 planes 3 and 7", "ISO-2022-CN-EXT", "\x1B$+I\x1BO!!\x1B$+M\x1BO!!", "丨𠁕"},
        {"ISO-IR-165 inside SO", "ISO-2022-CN-EXT", "\x1B$)A\x0EVP\x1B$)E,!\x1B$)G" "a^\x0F", "中厾華"},
        {"designated again after CRLF", "ISO-2022-CN", "\x1B$)A\x0EVP\x0F\r\n\x1B$)G\x0E" "a^\x0F", "中\r\n華"},
        {"another name of iconv's", "csISO2022CN", "\x1B$)A\x0EVP\x1B$)Ga^\x0F", "中華"},
        {"another name of iconv's", "iso2022cnext", "\x1B$)A\x0EVP\x1B$)Ga^\x0F", "中華"},
        {"SO with nothing designated", "ISO-2022-CN", "\x0EVP\x0F", std::nullopt},
        {"SO after a line end", "ISO-2022-CN", "\x1B$)A\x0EVP\x0F\n\x0EVP\x0F", std::nullopt},
        {"SS2 after a line end", "ISO-2022-CN", "\x1B$*H\n\x1BN!!", std::nullopt},
        {"a line end inside SO", "ISO-2022-CN", "\x1B$)A\x0EVP\r\nVP\x0F", std::nullopt},
        {"half a character", "ISO-2022-CN", "\x1B$)A\x0EV\x0F", std::nullopt},
        {"cut off after one byte", "ISO-2022-CN", "\x1B$)A\x0EV", std::nullopt},
        {"SS2 with nothing designated", "ISO-2022-CN", "\x1BN!!", std::nullopt},
        {"SS2 cut off", "ISO-2022-CN", "\x1B$*H\x1BN!", std::nullopt},
        {"SS3 is -CN-EXT's", "ISO-2022-CN", "\x1B$+I\x1BO!!", std::nullopt},
        {"ISO-IR-165 is -CN-EXT's", "ISO-2022-CN", "\x1B$)E\x0E,!\x0F", std::nullopt},
        {"a designation of another 2022 set", "ISO-2022-CN-EXT", "\x1B$)C\x0E\x30\x21\x0F", std::nullopt},
        {"an escape cut off", "ISO-2022-CN", "ab\x1B$)", std::nullopt},
        {"a code GB2312 leaves empty", "ISO-2022-CN", "\x1B$)A\x0E*!\x0F", std::nullopt},
        {"8-bit bytes", "ISO-2022-CN", "\xD6\xD0", std::nullopt},
        // glibc's writer after a character by SS2 or SS3 outside a shifted run: the characters
        // after it with no SO (and no SS2 for plane 2), then an SI out of a run never entered.
        {"SS2, then a GB2312 character with no SO", "ISO-2022-CN", "a\x1B$*H\x1BN0>\x1B$)AeJ\x1BNHs\x0F", std::nullopt},
        {"SS2, then plane 2 with no SS2", "ISO-2022-CN", "\x1B$*H\x1BNZL\x0F,\x1BN\\^Iu\x0F" "bZ\x0F", std::nullopt},
        {"SS3, then a GB2312 character with no SO", "ISO-2022-CN-EXT", "\x1B$+M\x1BO!!\x1B$)AX-\x0F", std::nullopt},
        {"SS2 and an SI before the next letter", "ISO-2022-CN", "\x1B$*H\x1BN0>\x0F" "b\x0F", "浟b"},
        {"SS2 and a letter", "ISO-2022-CN", "a\x1B$*H\x1BN0>b", "a浟b"},
        {"SI before a letter after SS2 inside SO", "ISO-2022-CN", "\x1B$)A\x0EVP\x1B$*H\x1BN0>\x0F" "b", "中浟b"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::toUtf8FromCharset(c.bytes, c.set), c.utf8) << c.what;
    // Through a card's label too.
    EXPECT_EQ(text::toUtf8FromLabel("\x1B$)A\x0EVP\x1B$)Ga^FaYO\x0F", " iso-2022-cn-ext"), "中華民國");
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
