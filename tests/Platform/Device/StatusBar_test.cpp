#include <gtest/gtest.h>

#include <cmath>

#include "Device/StatusBar.h"
#include "Foundation/Sandbox.h"

TEST(StatusBar, BrightnessIsClamped) {
    dev::StatusBar& bar = dev::StatusBar::shared();
    struct Case {
        double set, read;
    } cases[] = {{0.25, 0.25}, {-1, 0}, {3, 1}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        bar.setBrightness(c.set);
        EXPECT_EQ(bar.brightness(), c.read) << c.set;
    }
}

TEST(StatusBar, NewSandboxStartsFromTheDefaults) {
    dev::StatusBar& bar = dev::StatusBar::shared();
    dev::StatusBar::Items items;
    items.service = "No SIM";
    items.airplaneMode = true;
    bar.setItems(items);
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EXPECT_EQ(bar.items().service, "Carrier");
    EXPECT_FALSE(bar.items().airplaneMode);
    EXPECT_EQ(bar.brightness(), 0.5);
}
