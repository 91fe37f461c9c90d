// The earlier monitor's day usage file as the takeover reads it: the plain scan and expat take
// every form of the XML apart alike, and what is no property list gives no days.
#include <gtest/gtest.h>

#include <string>

#include "NetworkTraffic/LegacyDayUsageReader.h"

namespace {

using Tokenizer = LegacyDayUsageReader::Tokenizer;

std::string day(const std::string& date, const std::string& records) {
    return "<dict><key>date</key><date>" + date + "</date><key>daylog</key><array>" + records + "</array></dict>";
}
std::string usage(const std::string& value) { return "<dict><key>usage</key>" + value + "</dict>"; }

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kType =
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
std::string plist(const std::string& days) { return kDecl + kType + "<plist version=\"1.0\">\n<array>\n" + days + "\n</array>\n</plist>\n"; }

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(LegacyDayUsageReader, ThePlainScanAndExpatReadEveryFormAlike) {
    const std::string two = day("2023-06-01T00:00:00Z", usage("<real>1.5</real>") + usage("<integer>2</integer>")) + "\n" +
                            day("2023-06-02T00:00:00Z", usage("<real>10</real>"));
    const std::string plain = plist(two);
    const struct {
        const char* what;
        std::string file;
        std::vector<std::int64_t> bytes;  // of the days read, in order
    } cases[] = {
        {"as the earlier monitor wrote it", plain, {3, 10}},
        {"without declaration, document type or plist element", "<array>" + two + "</array>", {3, 10}},
        {"with carriage returns", replaced(plain, "\n", "\r\n"), {3, 10}},
        {"with a comment", replaced(plain, "\n</array>", "<!-- the end -->\n</array>"), {3, 10}},
        {"with a character data section", replaced(plain, "<key>usage</key>", "<key><![CDATA[usage]]></key>"), {3, 10}},
        {"with references", replaced(plain, "<real>10</real>", "<real>1&#48;</real>"), {3, 10}},
        {"with a second attribute", replaced(plain, "version=\"1.0\">", "version=\"1.0\" lang=\"en\">"), {3, 10}},
        {"in Latin-1", replaced(plain, "UTF-8", "ISO-8859-1"), {3, 10}},
        {"with blanks around numbers and empty tags", replaced(replaced(plain, "<real>1.5</real>", "<real> 1.5\t</real >"),
                                                               "<integer>2</integer>", "<true/>"), {2, 10}},
        {"with a usage given twice", plist(day("2023-06-01T00:00:00Z", usage("<real>7</real><key>usage</key><real>8</real>"))), {8}},
        {"with a log given twice", plist(replaced(day("2023-06-01T00:00:00Z", usage("<real>7</real>")), "</array></dict>",
                                                  "</array><key>daylog</key><array>" + usage("<real>9</real>") + "</array></dict>")), {9}},
        {"with a day that is no dictionary", plist("<string>day</string>" + two), {3, 10}},
        {"with a usage that is text", plist(day("2023-06-01T00:00:00Z", usage("<string>1</string>")) + two), {3, 10}},
        {"with a long text holding a reference", plist("<string>" + std::string(20, 'x') + "&amp;</string>" + two), {3, 10}},
        {"with a long text holding a letter beyond ASCII", plist("<string>" + std::string(17, 'x') + "\xC3\xA9</string>" + two), {3, 10}},
        {"with long blanks, then text, between values", replaced(plain, "\n</array>", std::string(17, ' ') + "x\n</array>"), {}},
        {"with entities declared", replaced(plain, kType, "<!DOCTYPE plist [<!ENTITY n \"10\">]>\n"), {}},
        {"with tags that do not match", replaced(plain, "</dict>\n", "</array>\n"), {}},
        {"with text between values", replaced(plain, "\n</array>", "text\n</array>"), {}},
        {"with a key without its value", replaced(plain, "</array></dict>\n", "</array><key>x</key></dict>\n"), {}},
        {"with a number that is none", replaced(plain, "<real>10</real>", "<real>ten</real>"), {}},
        {"with a usage that is empty", replaced(plain, "<real>10</real>", "<real></real>"), {}},
        {"with a record's key in other words", replaced(plain, "<key>usage</key><real>10", "<key>usage </key><real>10"), {3}},
        {"with an empty element that is no value", replaced(plain, "<real>10</real>", "<real>10</real><dtae/>"), {}},
        {"with a zero byte in the document type", replaced(plain, "//Apple//", std::string("//Ap\0ple//", 10)), {}},
        {"cut short", plain.substr(0, plain.size() / 2), {}},
        {"a dictionary of days", kDecl + "<plist><dict><key>days</key><array>" + two + "</array></dict></plist>", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto scanned = LegacyDayUsageReader::read(c.file.data(), c.file.size(), Tokenizer::Plain);
        const auto parsed = LegacyDayUsageReader::read(c.file.data(), c.file.size(), Tokenizer::Expat);
        std::vector<std::int64_t> bytes;
        for (const auto& d : scanned) bytes.push_back(d.bytes);
        EXPECT_EQ(bytes, c.bytes);
        ASSERT_EQ(scanned.size(), parsed.size());
        for (std::size_t i = 0; i < scanned.size(); ++i) {
            EXPECT_EQ(scanned[i].date, parsed[i].date);
            EXPECT_EQ(scanned[i].bytes, parsed[i].bytes);
        }
    }
}

// Usages are summed as the numbers the text stands for, correctly rounded: short decimals are
// read without a general number parser, anything longer or of another form with one. A count of
// bytes is never negative: a negative usage leaves its day out.
TEST(LegacyDayUsageReader, UsagesAreTheNumbersTheirTextStandsFor) {
    const struct {
        const char* text;
        std::vector<std::int64_t> bytes;  // none: the day is left out
    } cases[] = {
        {"<real>12345.5</real>", {12345}},
        {"<real>-7.5</real>", {}},
        {"<real>-0.000001</real>", {}},
        {"<real>-0.0</real>", {0}},
        {"<real>0.000001</real>", {0}},
        {"<real>9007199254740992</real>", {9007199254740992}},  // 2^53, the largest whole number read exactly
        {"<real>9007199254740993</real>", {9007199254740992}},  // rounds to even
        {"<real>4503599627370495.5</real>", {4503599627370495}},
        {"<real>2.9999999999999999999</real>", {3}},  // 20 digits: rounds up, is not cut
        {"<real>00000000000000000000012.5</real>", {12}},
        {"<real>1.5e3</real>", {1500}},
        {"<real>\t 2.5 </real>", {2}},
        {"<integer>9223372036854775807</integer>", {}},  // 2^63 as a double, beyond 64 bits: left out
        {"<integer>-42</integer>", {}},
        {"<integer>-0</integer>", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = plist(day("2023-06-01T00:00:00Z", usage(c.text)));
        for (Tokenizer t : {Tokenizer::Plain, Tokenizer::Expat}) {
            const auto days = LegacyDayUsageReader::read(file.data(), file.size(), t);
            std::vector<std::int64_t> bytes;
            for (const auto& d : days) bytes.push_back(d.bytes);
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

// An integer usage beyond 64 signed bits leaves its day out, whichever way it is too wide, and
// never wraps into a negative day; so does a negative one, also beside a larger positive one in
// its log. The days around it, and a file with such an integer under another key, are still
// taken over.
TEST(LegacyDayUsageReader, AnIntegerUsageBeyondSixtyFourBitsOrBelowZeroLeavesOnlyItsDayOut) {
    const std::string before = day("2023-06-01T00:00:00Z", usage("<integer>1000</integer>"));
    const std::string after = day("2023-06-03T00:00:00Z", usage("<integer>24</integer>"));
    const struct {
        const char* usage;
        std::vector<std::int64_t> bytes;
    } cases[] = {
        {"<integer>9223372036854775808</integer>", {1000, 24}},   // 2^63
        {"<integer>9500000000000000000</integer>", {1000, 24}},
        {"<integer>18446744073709551615</integer>", {1000, 24}},  // 2^64 - 1
        {"<integer>18446744073709551616</integer>", {1000, 24}},  // 2^64
        {"<integer>-9223372036854775809</integer>", {1000, 24}},  // -2^63 - 1
        {"<integer> -123456789012345678901234567890 </integer>", {1000, 24}},
        {"<integer>18446744073709551615</integer></dict><dict><key>usage</key><integer>5</integer>", {1000, 24}},
        {"<integer>-9000000000000000000</integer>", {1000, 24}},  // within 64 bits, but negative
        {"<integer>-5</integer>", {1000, 24}},
        {"<integer>10</integer></dict><dict><key>usage</key><integer>-5</integer>", {1000, 24}},
        {"<real>-5</real></dict><dict><key>usage</key><integer>10</integer>", {1000, 24}},
        {"<integer>7</integer><key>count</key><integer>18446744073709551616</integer>", {1000, 7, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        const std::string file = plist(before + day("2023-06-02T00:00:00Z", usage(c.usage)) + after);
        for (Tokenizer t : {Tokenizer::Plain, Tokenizer::Expat}) {
            std::vector<std::int64_t> bytes;
            for (const auto& d : LegacyDayUsageReader::read(file.data(), file.size(), t)) bytes.push_back(d.bytes);
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}
