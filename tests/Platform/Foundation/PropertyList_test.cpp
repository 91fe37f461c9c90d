#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "support/BinaryPlist.h"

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
