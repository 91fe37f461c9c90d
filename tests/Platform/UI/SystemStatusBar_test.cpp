// The status bar follows the simulated device: signal or airplane, carrier or none, the device
// clock in its zone, the battery's level and charging. Probed on the rendered screen.
#include <gtest/gtest.h>

#include "Device/StatusBar.h"
#include "Foundation/Clock.h"
#include "Foundation/TimeZone.h"
#include "UI/Image.h"
#include "UI/Renderer.h"
#include "UI/SystemStatusBar.h"
#include "UITest.h"

using namespace ui;

namespace {

class StatusBarTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
        zone = fnd::TimeZone::systemTimeZone();
        fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
    }
    void TearDown() override {
        dev::StatusBar::shared().resetSimulation();
        fnd::TimeZone::setSystemTimeZone(zone);
        UITest::TearDown();
    }
    static void set(const std::function<void(dev::StatusBar::Items&)>& change) {
        auto items = dev::StatusBar::shared().items();
        change(items);
        dev::StatusBar::shared().setItems(items);
    }
    // Whether the pixel (x, y) of the screen is dark (ink on the grey bar).
    static bool ink(const Image& screen, int x, int y) { return (screen.pixelAt(x, y) >> 24) < 100; }
    // The bar's pixels between two x positions, to compare renders.
    static std::vector<std::uint32_t> strip(const Image& screen, int x0, int x1) {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < 20; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(screen.pixelAt(x, y));
        return out;
    }
    fnd::TimeZone zone = fnd::TimeZone::systemTimeZone();
};

TEST_F(StatusBarTest, SignalOrAirplaneAndTheCarrier) {
    set([](auto& i) { i.service = "中国移动"; });
    auto withSignal = renderScreen(1);
    EXPECT_TRUE(ink(*withSignal, 5 + 16 + 1, 5));  // the fifth bar, full height

    set([](auto& i) { i.service = "无 SIM 卡"; });
    auto noSim = renderScreen(1);
    EXPECT_FALSE(ink(*noSim, 5 + 16 + 1, 8));  // only the outline of the bar
    EXPECT_NE(strip(*noSim, 29, 100), strip(*withSignal, 29, 100));  // another carrier text

    set([](auto& i) { i.airplaneMode = true, i.service.reset(); });
    auto airplane = renderScreen(1);
    EXPECT_FALSE(ink(*airplane, 5 + 16 + 1, 5));
    EXPECT_TRUE(ink(*airplane, 5 + 7, 10));  // the fuselage
    const auto carrierPlace = strip(*airplane, 30, 120);  // no carrier text: the bare bar
    EXPECT_EQ(carrierPlace, std::vector<std::uint32_t>(carrierPlace.size(), rgba(191, 196, 204)));
}

TEST_F(StatusBarTest, TheTimeIsTheDeviceClockInItsZone) {
    fnd::Clock::useVirtual(fnd::Date{415000020.0});  // a whole minute, in both zones
    auto shanghai = renderScreen(1);
    fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Europe/Berlin"));
    EXPECT_NE(strip(*renderScreen(1), 130, 190), strip(*shanghai, 130, 190));
    fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
    fnd::Clock::advance(59);  // the same minute
    EXPECT_EQ(strip(*renderScreen(1), 130, 190), strip(*shanghai, 130, 190));
    fnd::Clock::advance(1);
    EXPECT_NE(strip(*renderScreen(1), 130, 190), strip(*shanghai, 130, 190));
}

TEST_F(StatusBarTest, TheBatteryShowsItsLevelAndCharging) {
    struct Case {
        int capacity, state;
        double level;
        bool charging;
    } cases[] = {{100, 0, 1, false}, {10, 0, 0.1, false}, {55, 1, 0.55, true}, {100, 2, 1, true}, {130, 0, 1, false}};
    for (const Case& c : cases) {
        set([&](auto& i) { i.battery = dev::StatusBar::Battery{c.capacity, c.state}; });
        EXPECT_DOUBLE_EQ(statusBarBattery().level, c.level) << c.capacity;
        EXPECT_EQ(statusBarBattery().charging, c.charging) << c.state;
    }
    const int left = 320 - 30 - 25 + 2;  // the fill's left end inside the battery's outline
    set([](auto& i) { i.battery = dev::StatusBar::Battery{100, 0}; });
    auto full = renderScreen(1);
    EXPECT_TRUE(ink(*full, left + 16, 10));
    set([](auto& i) { i.battery = dev::StatusBar::Battery{10, 0}; });
    auto low = renderScreen(1);
    EXPECT_FALSE(ink(*low, left + 16, 10));
    EXPECT_EQ(low->pixelAt(left, 10) >> 8, 0xCC2020u);  // low is red
    // Charging: the bolt, with the percentage moved left of it.
    const int right = 320 - 30;
    auto inkIn = [](const Image& screen, int x0, int x1) {
        for (int y = 0; y < 20; ++y)
            for (int x = x0; x < x1; ++x)
                if (ink(screen, x, y)) return true;
        return false;
    };
    set([](auto& i) { i.battery = dev::StatusBar::Battery{10, 1}; });
    auto charging = renderScreen(1);
    EXPECT_TRUE(ink(*charging, right - 44, 10));
    EXPECT_TRUE(inkIn(*low, right - 33, right - 29));
    EXPECT_FALSE(inkIn(*charging, right - 33, right - 29));
}

// A window an app raises above the status bar (a logo at its right end) lies over it, and the
// battery keeps clear of that end.
TEST_F(StatusBarTest, AWindowAboveTheStatusBarLiesOverItClearOfTheBattery) {
    auto logo = std::make_shared<Window>(Rect(295, 0, 25, 20));
    logo->setWindowLevel(WindowLevelStatusBar + 1);
    logo->setBackgroundColor(Color::rgb255(200, 0, 0));
    logo->makeKeyAndVisible();
    window->makeKeyAndVisible();
    set([](auto& i) { i.battery = dev::StatusBar::Battery{100, 0}; });
    auto screen = renderScreen(1);
    EXPECT_EQ(screen->pixelAt(300, 10), rgba(200, 0, 0));
    EXPECT_EQ(screen->pixelAt(319, 2), rgba(200, 0, 0));
    // The battery's outline and tip end before the logo window begins.
    for (int y = 0; y < 20; ++y) EXPECT_FALSE(ink(*screen, 294, y)) << y;
    EXPECT_TRUE(ink(*screen, 320 - 30 - 25 + 3, 10));  // the battery itself shows, full
    logo->setHidden(true);
}

}  // namespace
