#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "String+Macaddress.h"

namespace {

// A folder laid out as /sys/class/net: one folder per interface with address, ifindex, type.
class FakeNet : public testing::Test {
protected:
    std::string root = fnd::path::join(fnd::Sandbox::tmp(), "net");

    void add(const std::string& name, const std::string& address, int index, int type = 1) {
        const std::string dir = fnd::path::join(root, name);
        ASSERT_TRUE(fnd::FileManager::createDirectory(dir));
        ASSERT_TRUE(fnd::FileManager::writeFile(fnd::path::join(dir, "address"), std::string_view(address + "\n")));
        ASSERT_TRUE(fnd::FileManager::writeFile(fnd::path::join(dir, "ifindex"), std::string_view(std::to_string(index) + "\n")));
        ASSERT_TRUE(fnd::FileManager::writeFile(fnd::path::join(dir, "type"), std::string_view(std::to_string(type) + "\n")));
    }
};

TEST_F(FakeNet, FirstNonLoopbackInterfaceByIndex) {
    add("lo", "00:00:00:00:00:00", 1, 772);
    add("wlan0", "a4:5e:60:0b:0c:0d", 3);
    add("eth0", "52:54:00:ab:cd:ef", 2);
    add("dummy0", "00:00:00:00:00:00", 0);  // no address of its own
    add("tun0", "", 4, 65534);
    fnd::FileManager::createDirectory(fnd::path::join(root, "broken"));
    setMacAddressSource("", root);
    EXPECT_EQ(getMacAddress(), "52:54:00:AB:CD:EF");
}

TEST_F(FakeNet, NamedInterface) {
    add("eth0", "52:54:00:ab:cd:ef", 2);
    add("wlan0", "a4:5e:60:0b:0c:0d", 3);
    setMacAddressSource("wlan0", root);
    EXPECT_EQ(getMacAddress(), "A4:5E:60:0B:0C:0D");
    setMacAddressSource("en0", root);
    EXPECT_FALSE(getMacAddress());
    setMacAddressSource("../net/eth0", root);  // a name, not a path
    EXPECT_FALSE(getMacAddress());
}

TEST_F(FakeNet, NothingUsable) {
    setMacAddressSource("", fnd::path::join(root, "missing"));
    EXPECT_FALSE(getMacAddress());
    add("lo", "00:00:00:00:00:00", 1, 772);
    add("ib0", "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03", 2, 32);  // not six bytes
    add("eth1", "52:54:00:ab:cd", 3);
    add("eth2", "zz:54:00:ab:cd:ef", 4);
    setMacAddressSource("", root);
    EXPECT_FALSE(getMacAddress());
}

TEST(MacAddress, RealInterfacesGiveTheFormatOrNothing) {
    const auto mac = getMacAddress();
    if (mac) {
        EXPECT_TRUE(std::regex_match(*mac, std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}"))) << *mac;
    }
}

}  // namespace
