#pragma once
// The traffic screens over a recorder of the test's own: a virtual clock on a chosen day, a
// 320 x 480 screen at scale 1 with a key window holding the app's navigation controller, and the
// screens' shared singletons set up afresh.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/NetworkTraffic/RecorderFixture.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "NetworkTrafficScreens/AlertTextViewController.h"
#include "NetworkTraffic/WarningMgr.h"
#include "Platform/UI/Touches.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/AlertView.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/Keyboard.h"
#include "UI/PopupView.h"
#include "UI/ViewController.h"
#include "UI/Window.h"
#include "support/AppScreens.h"
#include "support/Popups.h"

class ScreensTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        setNow(at(2023, 1, 16, 12));
        appscreens::show(window, nav, driver);
    }
    void TearDown() override {
        // A number box keeps itself alive until it closes: close those a test left open.
        for (const auto& popup : ui::PopupView::shownPopups())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(popup))
                if (auto* box = dynamic_cast<AlertTextViewController*>(alert->delegate())) box->cancleBtnDidTapped();
        ui::Keyboard::shared().reset();
        WarningMgr::sharedObject().setDelegate(nullptr);
        appscreens::close(window, nav, driver);
        RecorderTest::TearDown();
    }
    // Moves the clock (and the seconds since boot with it), running what falls due.
    static void advance(double seconds) { fnd::Clock::advance(seconds); }
    static void tap(ui::Point p) { touches::tap(p); }
    void push(std::shared_ptr<ui::ViewController> vc) {
        nav->pushViewController(std::move(vc), false);
        driver.wait(0);
    }
    // Confirms `text` on the number box now shown, as the user's Confirm does.
    static void confirmOnNumberBox(const std::string& text) {
        auto alert = newestAlert();
        auto* box = alert ? dynamic_cast<AlertTextViewController*>(alert->delegate()) : nullptr;
        ASSERT_NE(box, nullptr);
        box->myTextField().setText(text);
        box->confirmBtnDidTapped();
    }
    // The newest shown alert.
    static std::shared_ptr<ui::AlertView> newestAlert() { return popups::alert(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<NavigationController> nav;
    ui::Driver driver;
};
