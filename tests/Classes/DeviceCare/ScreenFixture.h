#pragma once
// The battery screens on a 320 x 480 screen at scale 1, in the app's navigation controller, at
// noon in Shanghai, with the charge model fed as in ChargeFixture.h; a count of the pictures and
// texts drawn missing.
#include <gtest/gtest.h>

#include "AppShell/Configuration.h"
#include "AppShell/SysUtils.h"
#include "ChargeFixture.h"
#include "Foundation/Bundle.h"
#include "Foundation/ISO8601.h"
#include "Foundation/TimeZone.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/Window.h"
#include "support/AppScreens.h"
#include "support/Popups.h"

class ScreenTest : public ChargeTest {
protected:
    void SetUp() override {
        ChargeTest::SetUp();
        fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        at("2024-05-06T12:00:00");
        ui::Image::resetPlaceholderCount();
        SysUtils::setPlatform("iPhone4,1");
        appscreens::show(window, nav, driver);
    }
    void TearDown() override {
        EXPECT_EQ(ui::Image::placeholderNamesDrawn(), std::vector<std::string>{});
        appscreens::close(window, nav, driver);
        SysUtils::setPlatform({});
        ChargeTest::TearDown();
    }
    // The wall clock at a local time.
    static void at(const char* local) {
        fnd::Clock::setWallTime(*fnd::parseISO8601(local, fnd::TimeZone::systemTimeZone()));
    }
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        nav->pushViewController(screen, false);
        driver.wait(0);
        return screen;
    }
    void pop() {
        nav->popViewControllerAnimated(false);
        driver.wait(0);
    }
    // Draws the screen, so that every picture it shows is drawn (and a missing one counted).
    void render() { ASSERT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/screen.png")); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<NavigationController> nav;
    ui::Driver driver;
};
