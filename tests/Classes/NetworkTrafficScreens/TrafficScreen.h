#pragma once
// The traffic screens' set-up (ScreensTest) on a June day, with a network, a system version that
// is not 5.0, a count of placeholders drawn, and helpers that record located samples.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Device/SystemVersion.h"
#include "Net/Reachability.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "ScreensTest.h"
#include "support/Popups.h"

class TrafficScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        setNow(at(2023, 6, 10, 12));
        ui::Image::resetPlaceholderCount();
        net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
        dev::setSystemVersion("6.1");
    }
    void TearDown() override {
        net::Reachability::setTestStatus(std::nullopt);
        EXPECT_EQ(ui::Image::placeholdersDrawn(), 0);
        ScreensTest::TearDown();
        fnd::RunLoop::main().runUntilIdle();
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

    std::int64_t sequence = 0;
};
