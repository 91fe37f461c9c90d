#include <gtest/gtest.h>

#include <cstdlib>

#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"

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
