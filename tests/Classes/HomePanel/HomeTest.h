#pragma once
// Shared set-up of the home panel's tests: a virtual clock, a 320 x 480 screen at scale 1, fresh
// module entries, and fake module sources.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "HomePanel/MainPanelModules.h"
#include "Platform/UI/Touches.h"
#include "UI/Application.h"
#include "UI/Image.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"

class HomeTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        ui::Screen::mainScreen().configure({320, 480}, 1);
        ui::Image::clearCache();
        fnd::Bundle::main().reload();
        MainPanelModules::reset();
        // The panel's effects elsewhere are fakes unless a test sets them.
        modules().downloadBlockList = nullptr;
        modules().mediaSizeScan = nullptr;
        SysUtils::setScreenProbe([] {
            SysUtils::Screen s;
            s.height = ui::Screen::mainScreen().bounds().height();
            return s;
        });
    }
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        SysUtils::setScreenProbe(nullptr);
        MainPanelModules::reset();
        ui::Screen::mainScreen().configure({320, 480}, 2);
    }
    // One finger down and up at a window point, sent through the application.
    static void tap(ui::Point p) { touches::tap(p); }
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
