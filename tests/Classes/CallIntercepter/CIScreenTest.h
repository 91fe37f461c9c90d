/*
 * Builds a fresh navigation stack for each test on the base kit's window; tests push screens on
 * nav, act through driver, and use the static helpers to seed the call-interception store or look
 * at popups. The store is reached through a shared accessor and does not belong to the fixture.
 */
#pragma once
// The call-interception screens on a headless phone (the view kit's set-up: virtual clock, 320 x 480
// at scale 1, a key window) with the app's navigation controller as the window's root, and helpers
// to fill the store and read popups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CallIntercepter/CallIntercepterController.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Platform/UI/UITest.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/PopupView.h"
#include "support/Popups.h"

class CIScreenTest : public UITest {
protected:
    void SetUp() override {
        // The base set-up runs first because the window used below comes from it.
        UITest::SetUp();
        // Cached images and the loaded bundle can outlive a test in the same process, so both are
        // renewed in case an earlier test switched bundles.
        ui::Image::clearCache();
        fnd::Bundle::main().reload();
        nav = std::make_shared<NavigationController>(std::make_shared<ui::ViewController>());
        ui::setRootViewController(*window, nav);
        driver.wait(0);
    }
    void TearDown() override {
        // The driver, popups and controllers go before the base tear-down, while the phone they
        // refer to still stands. The run loop is drained last, so work queued during tear-down
        // cannot run inside the next test.
        driver.reset();
        ui::PopupView::dismissAllSilently();
        nav.reset();
        UITest::TearDown();
        fnd::RunLoop::main().runUntilIdle();
    }

    // Pushes a new container, as the home panel does.
    std::shared_ptr<CallIntercepterController> openContainer() {
        auto c = std::make_shared<CallIntercepterController>();
        nav->pushViewController(c, false);
        driver.wait(0);
        return c;
    }

    static CIDataManager& store() { return CIDataManager::shareCallIntercepterData(); }
    static CIRow listEntry(const std::string& number, fnd::Dictionary extra = {}) {
        // The number replaces a PhoneNumber passed in extra, whereas JoinWay is only filled in
        // when the caller left it out.
        extra["PhoneNumber"] = fnd::Value(number);
        if (!extra.count("JoinWay")) extra["JoinWay"] = fnd::Value(kCIJoinWayHandWork);
        return std::make_shared<fnd::Dictionary>(std::move(extra));
    }
    static void addHistory(const std::string& number, const std::string& date, const char* kind, const char* read = "NO") {
        // The result of the insert is dropped here, so a refused record shows up only in the
        // test's later checks. HasRead is the text "NO", not a boolean.
        store().addContatct(std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"PhoneNumber", fnd::Value(number)},
                                                                              {"InterceptDate", fnd::Value(date)},
                                                                              {"InterceptType", fnd::Value(kind)},
                                                                              {"HasRead", fnd::Value(read)}}),
                            kCIListTypeHistory);
    }

    static std::shared_ptr<ui::AlertView> alert(const std::string& message = {}) { return popups::alert(message); }
    static std::shared_ptr<ui::ActionSheet> sheet() { return popups::sheet(); }
    static std::vector<std::string> buttonsOf(const ui::PopupView& p) { return popups::buttonsOf(p); }
    bool press(const std::string& button) {
        // A failed press is recorded without ending the test; callers that cannot go on must check
        // the result.
        bool ok = driver.pressAlertButton(button);
        EXPECT_TRUE(ok) << driver.lastError();
        return ok;
    }
    bool tap(const std::string& text) {
        bool ok = driver.tap(text);
        EXPECT_TRUE(ok) << driver.lastError();
        return ok;
    }

    std::shared_ptr<NavigationController> nav;
    ui::Driver driver;
};
