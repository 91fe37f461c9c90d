#pragma once
// Shared set-up of the home panel's tests: a virtual clock, a 320 x 480 screen at scale 1, fresh
// module entries, and fake module sources.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "MainPanelModules.h"
#include "UI/Image.h"
#include "UI/Screen.h"

class HomeTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        ui::Screen::mainScreen().configure({320, 480}, 1);
        ui::Image::clearCache();
        fnd::Bundle::main().reload();
        MainPanelModules::reset();
    }
    void TearDown() override {
        MainPanelModules::reset();
        ui::Screen::mainScreen().configure({320, 480}, 2);
    }
    static MainPanelModules& modules() { return MainPanelModules::shared(); }
    // Fixed memory or disk figures.
    static auto fixedBytes(std::uint64_t freeBytes, std::uint64_t total) {
        return [=](std::uint64_t* f, std::uint64_t* t) {
            *f = freeBytes;
            *t = total;
            return true;
        };
    }
};

struct FakeTraffic : MainPanelTrafficSource {
    std::int64_t plan = 0, month = 0, today = 0;
    int rate = 80;
    std::int64_t contractBytes() override { return plan; }
    std::int64_t trafficUsageThisMonth(int kind) override { return kind == 0 ? month : 0; }
    std::int64_t trafficUsageToday(int kind) override { return kind == 0 ? today : 0; }
    int warningRate() override { return rate; }
};
