// The traffic home screen: figures by their unit rules, the dial and counter, the two gates, the
// chart cursor's title, the banners, and the recorder's notices reaching it.
#include <gtest/gtest.h>

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "NetworkTraffic/DateUtil.h"
#include "NetworkTrafficScreens/DigitBoard.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTrafficScreens/WWANDataTrackViewController.h"
#include "ScreensTest.h"
#include "TrelvaneWorks/NotificationView.h"
#include "UI/Label.h"

namespace {

class HomeScreen : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Configuration::setObject(fnd::Value(true), "KeyShowWWANBefore");
    }
    // The screen shown, with the sample it takes 3 s after appearing taken and drawn.
    std::shared_ptr<WWANDataTrackViewController> open() {
        auto s = std::make_shared<WWANDataTrackViewController>();
        push(s);
        advance(3);
        settle();
        fnd::RunLoop::main().runUntilIdle();
        return s;
    }
    // A summary of a billing month with `plan` MB and `used` MB used; the gate is let open first.
    static IFDataMgr::Stat month(double planMB, double usedMB, double todayMB = 0) {
        IFDataMgr::Stat s;
        s.wwanUsedThisMonth = std::int64_t(usedMB * MB);
        s.wwanLeftThisMonth = std::int64_t((planMB - usedMB) * MB);
        s.wwanUsedToday = std::int64_t(todayMB * MB);
        s.wwanLeftDaily = s.wwanLeftThisMonth > 0 ? s.wwanLeftThisMonth / 16 : 0;
        return s;
    }
    void draw(WWANDataTrackViewController& s, const IFDataMgr::Stat& d) {
        advance(3);
        s.refreshUpperView(d);
        ASSERT_FALSE(s.upperViewTimerPending());
    }
    static std::string parts(const ui::Label& a, const ui::Label& b, const ui::Label& c) {
        return a.text() + "|" + b.text() + "|" + c.text();
    }
    static std::vector<int> bannerIDs(WWANDataTrackViewController& s) {
        std::vector<int> ids;
        for (auto& v : s.view()->subviews())
            if (auto* n = dynamic_cast<NotificationView*>(v.get())) ids.push_back(n->notificationID());
        return ids;
    }
};

}  // namespace

TEST_F(HomeScreen, FiguresFollowTheUnitRuleAndThePlan) {
    auto s = open();
    recorder().setContractBytes(std::int64_t(2048 * MB));
    draw(*s, month(2048, 1024));
    EXPECT_EQ(parts(s->curMonthUseLab(), s->curMonthUseDigitLab(), s->curMonthUsageUnit()), "1024|.0|MB");
    draw(*s, month(2048, 1025));
    EXPECT_EQ(parts(s->curMonthUseLab(), s->curMonthUseDigitLab(), s->curMonthUsageUnit()), "1|.0|GB");

    struct Case {
        double used;
        std::string rate;
        int counter;
        float angle;
    } cases[] = {{42, "0 4 2", 42, 1.5907f}, {5, "0 0 5", 5, 0.18937f}, {100, "1 0 0", 100, 3.78736f},
                 {150, "1 5 0", 100, 3.9611f}, {1500, "1500", 100, 3.9611f}};
    recorder().setContractBytes(std::int64_t(100 * MB));
    for (auto& c : cases) {
        draw(*s, month(100, c.used));
        EXPECT_EQ(s->usageRateLab().text(), c.rate);
        EXPECT_EQ(s->digitBoard().desiredValue(), c.counter);
        EXPECT_NEAR(s->lastAngle(), c.angle, 1e-4) << c.used;
    }

    // Over the plan by 200 MB.
    draw(*s, month(100, 300));
    EXPECT_EQ(s->curMonthLeftTitle().text(), "已超出");
    EXPECT_EQ(parts(s->curMonthLeftLab(), s->curMonthLeftDigitLab(), s->curMonthLeftUnit()), "200|.0|MB");
    EXPECT_EQ(s->curMonthLeftLab().textColor(), ThemeManager::warningColor());
    EXPECT_EQ(s->usedUpDateNoSet().text(), "已超出");
    EXPECT_FALSE(s->usedUpDateNoSet().isHidden());
    EXPECT_EQ(s->usedUpDateNoSet().textColor(), ThemeManager::warningColor());

    // What is left turns to the warning colour from 75 % used.
    draw(*s, month(100, 80));
    EXPECT_EQ(s->curMonthLeftLab().textColor(), ThemeManager::warningColor());
    draw(*s, month(100, 74));
    EXPECT_EQ(s->curMonthLeftLab().textColor(), ThemeManager::normalColor());
    EXPECT_EQ(s->curMonthLeftTitle().text(), "本月剩余");

    // Without a plan and without use every figure reads "No set", and the dial goes back to 0.
    recorder().setContractBytes(0);
    draw(*s, month(0, 0));
    for (ui::Label* l : {&s->curMonthUseLab(), &s->averageUsedLabel(), &s->curMonthLeftLab(), &s->dailyUseageSugLab(),
                         &s->contractTrafficLimit(), &s->usedUpDateNoSet()})
        EXPECT_EQ(l->text(), "未设置");
    EXPECT_EQ(s->usageRateLab().text(), "0 0 0");
    EXPECT_EQ(s->digitBoard().desiredValue(), 0);
    EXPECT_EQ(s->lastAngle(), 0);
}

TEST_F(HomeScreen, TheNeedleTurnsOnlyWhenItsAngleChanges) {
    auto s = open();
    recorder().setContractBytes(std::int64_t(100 * MB));
    struct Step {
        double used;
        std::size_t turns;  // needle animations under way after the drawing
    } steps[] = {{42, 1}, {42, 0}, {42, 0}, {50, 1}};
    for (auto& step : steps) {
        draw(*s, month(100, step.used));
        EXPECT_EQ(s->pinImageView().layer().animationKeys().size(), step.turns) << step.used;
    }
}

TEST_F(HomeScreen, TodayTurnsToTheWarningColourOverTheDailyAllowanceOnlyWithAPlan) {
    auto s = open();
    recorder().setContractBytes(std::int64_t(1000 * MB));
    IFDataMgr::Stat d = month(1000, 100, 60);
    d.wwanLeftDaily = std::int64_t(50 * MB);
    draw(*s, d);
    EXPECT_EQ(s->todayUsageLab().textColor(), ThemeManager::warningColor());
    d.wwanLeftDaily = std::int64_t(1.5 * 1024 * MB);
    d.wwanUsedToday = std::int64_t(600 * MB);
    draw(*s, d);
    EXPECT_EQ(s->todayUsageLab().textColor(), ThemeManager::normalColor());
    recorder().setContractBytes(0);
    d = month(0, 100, 60);
    draw(*s, d);
    EXPECT_EQ(s->todayUsageLab().textColor(), ThemeManager::normalColor());
}

TEST_F(HomeScreen, PlacementByDigitsOfTheWholeNumber) {
    struct Case {
        float x, placed;
    } cases[] = {{9.96f, -30}, {10, -17}, {999.5f, -4}, {1000, 9}, {-5, -30}, {-10, -17}};
    for (auto& c : cases) EXPECT_EQ(WWANDataTrackViewController::getPositionX(c.x), c.placed) << c.x;
}

TEST_F(HomeScreen, FigureGateDrawsOneSummaryPer3SecondsAndTheNewestLast) {
    auto s = open();
    recorder().setContractBytes(std::int64_t(100 * MB));
    advance(3);
    s->refreshUpperView(month(100, 10));
    EXPECT_EQ(s->usageRateLab().text(), "0 1 0");
    advance(1);
    s->refreshUpperView(month(100, 20));  // within 3 s: waits for the timer
    EXPECT_EQ(s->usageRateLab().text(), "0 1 0");
    EXPECT_TRUE(s->upperViewTimerPending());
    advance(2.9);
    EXPECT_EQ(s->usageRateLab().text(), "0 1 0");
    advance(0.2);  // 3 s after it came
    EXPECT_EQ(s->usageRateLab().text(), "0 2 0");
    EXPECT_FALSE(s->upperViewTimerPending());
}

// A summary that passes the gate while an older one waits for the timer is the one drawn: the
// waiting one is older.
TEST_F(HomeScreen, ASummaryPassingTheGateWhileOneWaitsDrawsTheNewest) {
    auto s = open();
    recorder().setContractBytes(std::int64_t(100 * MB));
    advance(3);
    s->refreshUpperView(month(100, 10));
    advance(1);
    s->refreshUpperView(month(100, 20));
    ASSERT_TRUE(s->upperViewTimerPending());
    advance(2);  // 3 s after the first: the gate is open again, the timer not yet due
    s->refreshUpperView(month(100, 30));
    EXPECT_EQ(s->usageRateLab().text(), "0 3 0");
    EXPECT_FALSE(s->upperViewTimerPending());
    advance(5);
    EXPECT_EQ(s->usageRateLab().text(), "0 3 0");
}

TEST_F(HomeScreen, CursorTitleShowsTheDayInItsUnit) {
    auto s = open();
    s->refreshTitle(1, 5, 1536.0);
    EXPECT_EQ(s->plotTitleUsage().text(), "1.5");
    EXPECT_EQ(s->plotTitleUnit().text(), "GB");
    s->refreshTitle(1, 5, 1024.0);
    EXPECT_EQ(s->plotTitleUsage().text(), "1024.0");
    EXPECT_EQ(s->plotTitleUnit().text(), "MB");
}

// The screen hears the recorder: every stored change redraws the figures, so a sample taken while
// it shows is drawn without waiting for the next appearance.
TEST_F(HomeScreen, FiguresFollowTheRecordersChanges) {
    auto s = open();
    recorder().setContractBytes(std::int64_t(100 * MB));
    advance(4);
    useThisMonth(std::int64_t(42 * MB));
    settle();
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(s->usageRateLab().text(), "0 4 2");
}

TEST_F(HomeScreen, BannersOfPlanAndCalibrationAdvice) {
    auto s = std::make_shared<WWANDataTrackViewController>();
    push(s);  // no plan: the plan-not-set banner already at the first load
    EXPECT_EQ(bannerIDs(*s), std::vector<int>{3001});
    advance(3);
    settle();
    fnd::RunLoop::main().runUntilIdle();

    useThisMonth(std::int64_t(7 * MB));
    settle();
    s->recommendAdjustingTrafficUsageManually(0);
    EXPECT_EQ(s->monthUsageWhenRecommend(), std::int64_t(7 * MB));
    EXPECT_EQ(s->notificationID(), 3002);
    advance(1);  // the earlier banner slides away

    // Both kinds of stale banner go when the screen comes back with a plan: the plan-not-set
    // banner lies over the advice, and the advice is stale once the month's use changed.
    s->recommendAdjustingTrafficUsageManually(1);
    NotificationView::showNotification("Contract usage not set", 3001, *s->view());
    advance(1);
    recorder().setContractBytes(std::int64_t(100 * MB));
    useThisMonth(std::int64_t(8 * MB));
    settle();
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.wait(0);
    nav->popViewControllerAnimated(false);
    driver.wait(0);
    EXPECT_EQ(bannerIDs(*s), std::vector<int>{});
}

TEST_F(HomeScreen, WarningBannersByKindAndMonitoring) {
    auto s = open();
    recorder().setRealTimeMonitor(false);
    EXPECT_FALSE(s->handleWarningNotification(1));
    EXPECT_TRUE(s->handleWarningNotification(2));
    EXPECT_FALSE(s->handleWarningNotification(7));
    EXPECT_EQ(s->notificationID(), 7);
}

TEST_F(HomeScreen, FirstOpeningCoversTheScreenUntilTapped) {
    Configuration::removeObjectForKey("KeyShowWWANBefore");
    auto s = std::make_shared<WWANDataTrackViewController>();
    push(s);
    EXPECT_EQ(s->guideView().window(), window.get());
    EXPECT_TRUE(s->VGuide().isHidden());
    EXPECT_EQ(newestAlert(), nullptr);
    EXPECT_EQ(bannerIDs(*s), std::vector<int>{});

    s->clickGuideImage();
    EXPECT_TRUE(Configuration::objectForKey("KeyShowWWANBefore").truth());
    EXPECT_EQ(s->guideView().superview(), nullptr);
    EXPECT_EQ(bannerIDs(*s), std::vector<int>{3001});
    EXPECT_FALSE(s->VGuide().isHidden());
}

TEST_F(HomeScreen, LocationReminderAtMostOnceIn3DaysWhileMonitoringIsOff) {
    recorder().setRealTimeMonitor(false);
    struct Case {
        std::optional<double> lastDaysAgo;
        bool alert;
        bool restamped;
    } cases[] = {{std::nullopt, true, true}, {1, false, false}, {3, true, true}, {-2, false, true}};
    for (auto& c : cases) {
        const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
        const fnd::Date last = c.lastDaysAgo ? now.adding(-*c.lastDaysAgo * 86400) : fnd::Date{};
        if (c.lastDaysAgo) Configuration::setObject(fnd::Value(last), "KeyLastTimeAppUsed");
        else Configuration::removeObjectForKey("KeyLastTimeAppUsed");
        auto s = std::make_shared<WWANDataTrackViewController>();
        s->view();
        auto alert = newestAlert();
        EXPECT_EQ(alert && alert->message() == fnd::localizedString("You need use location"), c.alert) << c.lastDaysAgo.value_or(99);
        const fnd::Date stored = Configuration::objectForKey("KeyLastTimeAppUsed").asDate();
        EXPECT_EQ(stored == now, c.restamped) << c.lastDaysAgo.value_or(99);
        ui::PopupView::dismissAllSilently();
    }
}

TEST_F(HomeScreen, TheTallLayoutPutsTheChartLower) {
    for (double height : {480.0, 568.0}) {
        SysUtils::setScreenProbe([height] {
            SysUtils::Screen s;
            s.height = height;
            return s;
        });
        auto s = std::make_shared<WWANDataTrackViewController>();
        s->view();
        EXPECT_EQ(s->tallLayout(), height == 568);
        EXPECT_EQ(s->plotView().frame(), ui::Rect(0, height == 568 ? 255 : 220, 320, 150));
    }
    SysUtils::setScreenProbe(nullptr);
}
