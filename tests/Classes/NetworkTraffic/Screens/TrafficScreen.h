#pragma once
// The traffic screens on a headless phone over the test's own recorder: the view kit's screen and
// virtual clock, the app's navigation controller as the window's root, a driver, and helpers that
// record days and located samples.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/NetworkTraffic/RecorderFixture.h"
#include "Device/SystemVersion.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Net/Reachability.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "UI/Window.h"
#include "support/Popups.h"

class TrafficScreenTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        setNow(at(2023, 6, 10, 12));
        ui::Screen::mainScreen().configure({320, 480}, 1);
        ui::Image::clearCache();
        ui::Image::resetPlaceholderCount();
        fnd::Bundle::main().reload();
        net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
        dev::setSystemVersion("6.1");
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        nav = std::make_shared<NavigationController>(std::make_shared<ui::ViewController>());
        ui::setRootViewController(*window, nav);
        driver.wait(0);
    }
    void TearDown() override {
        driver.reset();
        ui::PopupView::dismissAllSilently();
        nav.reset();
        window.reset();
        fnd::RunLoop::main().runUntilIdle();
        net::Reachability::setTestStatus(std::nullopt);
        ui::Screen::mainScreen().configure({320, 480}, 2);
        EXPECT_EQ(ui::Image::placeholdersDrawn(), 0);
        RecorderTest::TearDown();
    }

    void push(const std::shared_ptr<ui::ViewController>& vc) {
        nav->pushViewController(vc, false);
        driver.wait(0);
    }
    // A located sample of mobile data (and one just before it) on the day at that hour.
    void recordPlace(fnd::Date when, double lat, double lon, std::int64_t wwan, std::int64_t wifi = 0) {
        auto w = worker();
        auto before = w->insertNewObject(ifdata::kHistoryPrimary);
        before->setValue(when.adding(-60), "date");
        before->setValue(++sequence, "sequence");
        auto s = w->insertNewObject(ifdata::kHistoryPrimary);
        s->setValue(when, "date");
        s->setValue(++sequence, "sequence");
        s->setValue(lat, "latitude");
        s->setValue(lon, "longitude");
        s->setValue(wwan, "wwan_in_increment");
        s->setValue(wifi, "wifi_in_increment");
        ASSERT_TRUE(w->save());
    }
    static std::shared_ptr<ui::AlertView> shownAlert() { return popups::alert(); }
    static std::vector<std::string> buttonsOf(const ui::PopupView& p) { return popups::buttonsOf(p); }
    // Renders the screen, so that every picture it shows is drawn (and a missing one counted).
    void render() { ASSERT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/screen.png")); }
    std::string topClass() const { return nav->topViewController() ? nav->topViewController()->className() : ""; }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<NavigationController> nav;
    ui::Driver driver;
    std::int64_t sequence = 0;
};
