/*
 * Checks the save count given to a device model, first for model strings passed in and then for
 * the platform held by SysUtils.
 */
#include <gtest/gtest.h>

#include "AppShell/CustomDevice.h"
#include "AppShell/SysUtils.h"

namespace {

TEST(CustomDevice, SaveCountByModel) {
    const struct { const char* platform; int count; } cases[] = {
        {"iPhone3,1", 1000}, {"iPhone2,1", 1000}, {"iPhone4,1", 1000}, {"iPhone3,10", 1000},
        {"iPhone1,2", 500}, {"iPhone1,1", 500}, {"iPhone5,2", 500}, {"iPhone3,3", 500},
        {"i386", 10000}, {"x86_64", 500}, {"", 500},
    };
    for (const auto& c : cases) EXPECT_EQ(CustomDevice::deviceSaveCount(c.platform), c.count) << c.platform;
}

TEST(CustomDevice, PlatformIsTheDeviceModel) {
    SysUtils::setPlatform("iPhone5,2");
    EXPECT_EQ(CustomDevice::devicePlatform(), "iPhone5,2");
    EXPECT_EQ(CustomDevice::deviceSaveCount(), 500);
    SysUtils::setPlatform("i386");
    EXPECT_EQ(CustomDevice::deviceSaveCount(), 10000);
    // The platform is static state that outlives the test, so it is cleared for whatever runs
    // next.
    SysUtils::setPlatform("");
}

}  // namespace
