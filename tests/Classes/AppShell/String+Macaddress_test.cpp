/*
 * Looks up the device's hardware address against a faked set of interfaces: loopback is passed
 * over, the result is upper-cased, a primary interface set by name wins, and a missing interface
 * or an address of the wrong length gives nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "AppShell/String+Macaddress.h"
#include "FakeNet.h"

namespace {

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
