#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "support/BinaryPlist.h"
#include "support/Shell.h"

using namespace fnd;

namespace {
Value sample() {
    Value v;
    v.set("KeyFlag", false);
    v.set("KeyCount", -42);
    v.set("KeyBig", 9007199254740993LL);
    v.set("KeyReal", 0.1);
    v.set("KeyText", "a < b & 中文");
    v.set("KeyDate", Date{360000000.0});
    v.set("KeyData", Data{0, 1, 2, 250, 255});
    Value list;
    list.push(1);
    list.push("two");
    list.push(Value(Dictionary{}));
    v.set("KeyList", list);
    return v;
}
}  // namespace

TEST(PropertyList, XmlRoundTripKeepsTypesAndValues) {
    std::string path = Sandbox::tmp() + "/sample.plist";
    ASSERT_TRUE(plist::writeXmlFile(path, sample()));
    auto back = plist::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample()) << back->description();
    EXPECT_TRUE((*back)["KeyFlag"].isBool());
    EXPECT_TRUE((*back)["KeyCount"].isInteger());
    EXPECT_TRUE((*back)["KeyReal"].isReal());
}

TEST(PropertyList, ReadableByPythonPlistlib) {
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    std::string path = Sandbox::tmp() + "/py.plist";
    ASSERT_TRUE(plist::writeXmlFile(path, sample()));
    std::string cmd = "python3 -c \"import plistlib,sys,datetime; d=plistlib.load(open('" + path +
                      "','rb')); assert d['KeyFlag'] is False; assert d['KeyCount']==-42; "
                      "assert d['KeyBig']==9007199254740993; assert d['KeyReal']==0.1; "
                      "assert d['KeyText']=='a < b & 中文'; assert d['KeyData']==bytes([0,1,2,250,255]); "
                      "assert d['KeyDate']==datetime.datetime(2012,5,29,16,0); assert d['KeyList'][1]=='two'\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(PropertyList, ReadsBinaryWrittenByPlistutil) {
    if (std::system("which plistutil >/dev/null 2>&1") != 0) GTEST_SKIP() << "no plistutil";
    std::string xml = Sandbox::tmp() + "/a.plist", bin = Sandbox::tmp() + "/a.bplist";
    ASSERT_TRUE(plist::writeXmlFile(xml, sample()));
    ASSERT_EQ(std::system(("plistutil -i " + xml + " -o " + bin + " -f bin").c_str()), 0);
    auto back = plist::readFile(bin);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample()) << back->description();
}

TEST(PropertyList, MalformedInputGivesNull) {
    const char* cases[] = {"", "garbage", "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
                           "bplist00\x01\x02\x03", "bplist00"};
    for (const char* c : cases) {
        Data d(c, c + std::string(c).size());
        EXPECT_FALSE(plist::parse(d)) << c;
    }
    EXPECT_FALSE(plist::toXml(Value()));  // null has no plist form
}

using testplist::binaryPlist;

// Texts holding U+0000 make libplist abort inside its getters; here they are refused cleanly.
TEST(PropertyList, TextsHoldingUPlus0000AreRefused) {
    const Data dict = {0xD1, 0x01, 0x02}, one = {0x10, 0x01};
    // The 53 bytes found by fuzzing: {"中\0": 1}, the key in UTF-16.
    const Data found = binaryPlist({dict, {0x62, 0x4E, 0x2D, 0x00, 0x00}, one});
    const char* foundHex = "62706c6973743030d10102624e2d00001001080b1000000000000001010000000000000003000000000000"
                           "00000000000000000012";
    std::string hex;
    for (std::uint8_t b : found) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    ASSERT_EQ(hex, foundHex);
    struct Case {
        const char* name;
        Data bytes;
    } cases[] = {
        {"UTF-16 key", found},
        {"UTF-16 value", binaryPlist({dict, {0x51, 'k'}, {0x62, 0x4E, 0x2D, 0x00, 0x00}})},
        {"ASCII key", binaryPlist({dict, {0x52, 'a', 0x00}, one})},
        {"text in an array", binaryPlist({{0xA1, 0x01}, {0x61, 0x00, 0x00}})},
        {"count as an integer object", binaryPlist({dict, {0x6F, 0x10, 0x02, 0x00, 0x41, 0x00, 0x00}, one})},
        {"XML text", Data{}},
        {"XML key", Data{}},
    };
    const std::string xmlText = "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>a#b</string></plist>";
    const std::string xmlKey = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a#b</key><true/></dict></plist>";
    for (auto [c, text] : {std::pair{&cases[5], xmlText}, std::pair{&cases[6], xmlKey}}) {
        c->bytes.assign(text.begin(), text.end());
        std::replace(c->bytes.begin(), c->bytes.end(), std::uint8_t('#'), std::uint8_t(0));
    }
    for (const auto& c : cases) {
        EXPECT_FALSE(plist::safeToParse(c.bytes)) << c.name;
        EXPECT_FALSE(plist::parse(c.bytes)) << c.name;
    }

    // The same shapes without the zero read as usual.
    auto fine = plist::parse(binaryPlist({dict, {0x62, 0x4E, 0x2D, 0x00, 0x41}, one}));
    ASSERT_TRUE(fine);
    EXPECT_EQ(*fine, Value(Dictionary{{"中A", Value(1)}}));
    EXPECT_EQ(plist::parse(binaryPlist({{0xA1, 0x01}, {0x6F, 0x10, 0x02, 0x00, 0x41, 0x00, 0x42}})),
              Value(Array{Value("AB")}));

    // Dropped in as a settings file, it reads as no settings at all.
    std::string path = Sandbox::tmp() + "/Config.plist";
    ASSERT_TRUE(FileManager::writeFile(path, found));
    EXPECT_FALSE(plist::readFile(path));
}

// Dates as Python's plistlib writes them in binary, on both sides of what 32-bit seconds hold
// (1932-12-13T20:45:52Z to 2069-01-19T03:14:07Z) and at the ends of the years of four digits,
// read as plistlib reads them, to the fraction of a second; the XML form plistutil writes of
// them reads the same to the second, and so does the XML written here. A double that is no such
// date (NaN, an infinity, a time before year 1 or from year 10000), which plistlib refuses, makes
// the list unreadable.
TEST(PropertyList, BinaryDatesKeepTheirWholeDoubleAndOnesThatAreNoDateAreRefused) {
    const std::string dir = Sandbox::tmp(), script = dir + "/dates.py";
    ASSERT_TRUE(FileManager::writeFile(script, std::string_view(R"(import datetime, plistlib, struct, sys
D, epoch = datetime.datetime, datetime.datetime(2001, 1, 1)
dates = [D(2070, 3, 1, 5, 6, 7, 250000), D(1930, 7, 4), D(2069, 1, 19, 3, 14, 8), D(1932, 12, 13, 20, 45, 51),
         D(2024, 3, 14, 12), D(9999, 12, 31, 23, 59, 59), D(1, 1, 1), D(500, 6, 1, 12)]
open(sys.argv[1] + "/dates.bin", "wb").write(plistlib.dumps(dates, fmt=plistlib.FMT_BINARY))
print(" ".join(repr((d - epoch).total_seconds()) for d in plistlib.load(open(sys.argv[1] + "/dates.bin", "rb"))))
for bits in sys.argv[2:]:
    try:
        plistlib.loads(bytes.fromhex(bits))
        print("read")
    except (ValueError, OverflowError):
        print("refused")
)")));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double noDates[] = {nan, inf, -inf, 252423993600.0, -63113904000.5, 1e300};
    std::string hexes;
    std::vector<Data> lists;
    for (double d : noDates) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        Data date = {0x33};
        for (int shift = 56; shift >= 0; shift -= 8) date.push_back(std::uint8_t(bits >> shift));
        lists.push_back(binaryPlist({{0xA1, 0x01}, date}));
        hexes += " ";
        for (std::uint8_t b : lists.back()) hexes += "0123456789abcdef"[b >> 4], hexes += "0123456789abcdef"[b & 15];
    }
    std::istringstream out(shell::output("python3 '" + script + "' '" + dir + "'" + hexes));
    std::vector<double> theirs(8);
    for (double& seconds : theirs) out >> seconds;
    ASSERT_TRUE(out) << "python3 failed";
    ASSERT_EQ(theirs[0], 2182568767.25);  // 2070-03-01T05:06:07.25Z

    auto secondsOf = [](const std::optional<Value>& list) {
        std::vector<double> seconds;
        if (list && list->isArray())
            for (const Value& v : list->asArray()) seconds.push_back(v.isDate() ? v.asDate().secondsSinceReference : nan);
        return seconds;
    };
    const auto mine = plist::readFile(dir + "/dates.bin");
    EXPECT_EQ(secondsOf(mine), theirs);
    std::vector<double> whole = theirs;
    for (double& seconds : whole) seconds = std::floor(seconds);
    ASSERT_EQ(std::system(("plistutil -i '" + dir + "/dates.bin' -f xml -o '" + dir + "/dates.xml'").c_str()), 0);
    EXPECT_EQ(secondsOf(plist::readFile(dir + "/dates.xml")), whole);
    ASSERT_TRUE(mine);
    const auto written = plist::toXml(*mine);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("<date>0001-01-01T00:00:00Z</date>"), std::string::npos);
    EXPECT_NE(written->find("<date>0500-06-01T12:00:00Z</date>"), std::string::npos);
    EXPECT_EQ(secondsOf(plist::parse(Data(written->begin(), written->end()))), whole);

    for (std::size_t i = 0; i < std::size(noDates); ++i) {
        std::string verdict;
        out >> verdict;
        EXPECT_EQ(verdict, "refused") << noDates[i];
        EXPECT_FALSE(plist::parse(lists[i])) << noDates[i];
    }
    EXPECT_FALSE(plist::toXml(Value(Array{Value(Date{nan})})));
}

// Integers as Python's plistlib writes them, in binary (2^63 and above in sixteen bytes) and in
// XML: those 64 signed bits hold read as plistlib reads them; 2^63 and 2^64-1, which libplist
// hands out as negative numbers and no value here holds, make the list unreadable, never another
// number. So do XML texts libplist would read as other numbers, and sixteen-byte integers beyond
// 64 bits, of which it keeps the low half; plain forms with blanks, a sign or "0x" read as written.
TEST(PropertyList, IntegersReadAsWrittenOrTheListIsRefused) {
    const std::string dir = Sandbox::tmp(), script = dir + "/ints.py";
    ASSERT_TRUE(FileManager::writeFile(script, std::string_view(R"(import plistlib, sys
lists = {"held": [2**63 - 1, -2**63, -1, 0, 255, 65536], "two63": [5, 2**63], "two64": [2**64 - 1]}
for name, values in lists.items():
    for fmt, ext in ((plistlib.FMT_BINARY, "bin"), (plistlib.FMT_XML, "xml")):
        path = "%s/%s.%s" % (sys.argv[1], name, ext)
        open(path, "wb").write(plistlib.dumps(values, fmt=fmt))
        print(name, ext, plistlib.load(open(path, "rb")) == values)
)")));
    ASSERT_EQ(shell::output("python3 '" + script + "' '" + dir + "'"),
              "held bin True\nheld xml True\ntwo63 bin True\ntwo63 xml True\ntwo64 bin True\ntwo64 xml True\n");
    const Value held(Array{Value(INT64_MAX), Value(INT64_MIN), Value(-1), Value(0), Value(255), Value(65536)});
    for (const char* file : {"held.bin", "held.xml"}) EXPECT_EQ(plist::readFile(dir + "/" + file), held) << file;
    for (const char* file : {"two63.bin", "two63.xml", "two64.bin", "two64.xml"}) EXPECT_FALSE(plist::readFile(dir + "/" + file)) << file;

    auto sixteen = [](std::uint64_t high, std::uint64_t low) {
        Data d = {0x14};
        for (int shift = 56; shift >= 0; shift -= 8) d.push_back(std::uint8_t(high >> shift));
        for (int shift = 56; shift >= 0; shift -= 8) d.push_back(std::uint8_t(low >> shift));
        return binaryPlist({{0xA1, 0x01}, d});
    };
    EXPECT_EQ(plist::parse(sixteen(0, 7)), Value(Array{Value(7)}));
    EXPECT_EQ(plist::parse(sixteen(UINT64_MAX, UINT64_MAX)), Value(Array{Value(-1)}));  // signed, as plistlib reads it
    EXPECT_FALSE(plist::parse(sixteen(1, 0)));                                          // 2^64
    EXPECT_FALSE(plist::parse(sixteen(UINT64_MAX, 0)));                                 // -2^64

    const struct {
        const char* element;
        std::optional<std::int64_t> value;
    } xml[] = {
        {"<integer> 12 </integer>", 12},
        {"<integer>+5</integer>", 5},
        {"<integer>0x1F</integer>", 31},
        {"<integer>-0</integer>", 0},
        {"<integer>-9223372036854775808</integer>", INT64_MIN},
        {"<integer>-9223372036854775809</integer>", std::nullopt},  // libplist: 2^63-1
        {"<integer>18446744073709551616</integer>", std::nullopt},  // libplist: 2^64-1
        {"<integer>010</integer>", std::nullopt},                   // libplist: 8, in octal
        {"<integer>12abc</integer>", std::nullopt},                 // libplist: 12
        {"<integer>&#49;</integer>", std::nullopt},                 // libplist: 0
        {"<integer></integer>", std::nullopt},
        {"<integer/>", std::nullopt},
        {"<integer><!-- 1 -->2</integer>", std::nullopt},
        // Outside an element: what is no integer passes.
        {"<!-- <integer>x</integer> --><integer>3</integer>", 3},
        {"<string><![CDATA[<integer>x</integer>]]></string><integer>4</integer>", 4},
    };
    for (const auto& c : xml) {
        const std::string text = std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array>") + c.element + "</array></plist>";
        const std::optional<Value> v = plist::parse(Data(text.begin(), text.end()));
        if (!c.value) {
            EXPECT_FALSE(v) << c.element;
            continue;
        }
        ASSERT_TRUE(v && v->isArray() && !v->asArray().empty()) << c.element;
        EXPECT_EQ(v->asArray().back(), Value(*c.value)) << c.element;
    }
}
