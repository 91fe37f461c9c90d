#include <gtest/gtest.h>

#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "String+Macaddress.h"
#include "SysUtils.h"

namespace {

// A /sys tree of its own for each test, with the machine's restored afterwards.
class FakeNet : public testing::Test {
protected:
    SysUtils::Paths saved = SysUtils::paths();
    std::string sys = fnd::path::join(fnd::Sandbox::tmp(), "sys");

    void SetUp() override {
        SysUtils::Paths p = saved;
        p.sys = sys;
        SysUtils::setPaths(p);
        SysUtils::setPrimaryInterface("");
    }
    void TearDown() override {
        SysUtils::setPaths(saved);
        SysUtils::setPrimaryInterface("");
    }
    void add(const std::string& name, const std::string& address) {
        const std::string dir = sys + "/class/net/" + name;
        ASSERT_TRUE(fnd::FileManager::createDirectory(dir));
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/address", std::string_view(address + "\n")));
    }
};

TEST_F(FakeNet, AddressOfThePrimaryInterfaceInUpperCase) {
    add("lo", "00:00:00:00:00:00");
    add("eth0", "52:54:00:ab:cd:ef");
    add("wlan0", "a4:5e:60:0b:0c:0d");
    EXPECT_EQ(getMacAddress(), "52:54:00:AB:CD:EF");
    SysUtils::setPrimaryInterface("wlan0");
    EXPECT_EQ(getMacAddress(), "A4:5E:60:0B:0C:0D");
    SysUtils::setPrimaryInterface("en1");
    EXPECT_FALSE(getMacAddress());
}

TEST_F(FakeNet, NoInterfaceOrNoAddress) {
    EXPECT_FALSE(getMacAddress());
    add("lo", "00:00:00:00:00:00");
    EXPECT_FALSE(getMacAddress());
    add("ib0", "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03");  // not six bytes
    EXPECT_FALSE(getMacAddress());
}

}  // namespace
