#include <gtest/gtest.h>

#include "CustomDevice.h"

namespace {

TEST(CustomDevice, SaveCountByModel) {
    const struct { const char* platform; int count; } cases[] = {
        {"iPhone3,1", 1000}, {"iPhone2,1", 1000}, {"iPhone4,1", 1000}, {"iPhone3,10", 1000},
        {"iPhone1,2", 500}, {"iPhone1,1", 500}, {"iPhone5,2", 500}, {"iPhone3,3", 500},
        {"i386", 10000}, {"x86_64", 500}, {"", 500},
    };
    for (const auto& c : cases) EXPECT_EQ(CustomDevice::deviceSaveCount(c.platform), c.count) << c.platform;
}

TEST(CustomDevice, PlatformIsTheMachineName) {
    const std::string p = CustomDevice::devicePlatform();
    EXPECT_FALSE(p.empty());
    EXPECT_EQ(CustomDevice::deviceSaveCount(), CustomDevice::deviceSaveCount(p));
}

}  // namespace
