// The first-run guide's entries and their undo when the guide is left unfinished.
#include <gtest/gtest.h>

#include "Device/LocationManager.h"
#include "NetworkTrafficScreens/TipView.h"
#include "NetworkTrafficScreens/TrafficGuideEntries.h"
#include "TrafficScreen.h"

namespace {

class GuideEntries : public TrafficScreenTest {
protected:
    void SetUp() override {
        TrafficScreenTest::SetUp();
        recordDay(at(2023, 6, 3), 10 * MB);
        recorder().setContractBytes(0);
        recorder().setWarningRate(80);
        entries.noteStartingValues();
    }
    void TearDown() override {
        dev::LocationManager::resetSimulation();
        TrafficScreenTest::TearDown();
    }
    TrafficGuideEntries entries;
};

TEST_F(GuideEntries, UndoWritesBackOnlyWhatTheUserChangedAndKeepsTrafficRecordedMeanwhile) {
    struct Case {
        const char* name;
        std::function<void(TrafficGuideEntries&)> enter;
        std::int64_t planAfter, monthAfter;
        int rateAfter;
    } cases[] = {
        {"nothing entered", [](TrafficGuideEntries&) {}, 0, 15 * MB, 80},
        {"plan", [](TrafficGuideEntries& e) { e.setPlan(500 * MB); }, 0, 15 * MB, 80},
        // The entry's own calibration is reverted: the 5 MB used meanwhile stay.
        {"month", [](TrafficGuideEntries& e) { e.setMonthUse(50 * MB); }, 0, 15 * MB, 80},
        {"month twice", [](TrafficGuideEntries& e) { e.setMonthUse(50 * MB), e.setMonthUse(2 * MB); }, 0, 15 * MB, 80},
        {"rate", [](TrafficGuideEntries& e) { e.setWarningRate(30); }, 0, 15 * MB, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries.noteStartingValues();
        const std::int64_t before = recorder().trafficUsageThisMonth(0);
        c.enter(entries);
        recordDay(at(2023, 6, 10), 5 * MB);  // traffic while the guide is open
        entries.undo();
        settle();
        EXPECT_EQ(recorder().contractBytes(), c.planAfter);
        EXPECT_EQ(recorder().trafficUsageThisMonth(0), before + 5 * MB);
        EXPECT_EQ(recorder().warningRate(), c.rateAfter);
        EXPECT_FALSE(entries.hasChanges());
        // Back to the starting figures for the next case.
        useThisMonth(10 * MB);
        settle();
    }
}

TEST_F(GuideEntries, AnUntouchedMonitoringPreferenceIsNotReset) {
    // Preferred on, but not in effect: the location service may not be used.
    recorder().setRealTimeMonitor(true);
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Denied);
    entries.noteStartingValues();
    ASSERT_FALSE(entries.notedMonitoring());
    entries.setPlan(500 * MB);
    entries.undo();
    EXPECT_TRUE(recorder().realTimeMonitor());
    // Flipped by the user: back to what was in effect at the opening.
    entries.monitoringChanged();
    entries.undo();
    EXPECT_FALSE(recorder().realTimeMonitor());
}

TEST_F(GuideEntries, EntriesStandWhenNothingIsUndone) {
    entries.setPlan(500 * MB);
    entries.setMonthUse(20 * MB);
    entries.setWarningRate(30);
    EXPECT_TRUE(entries.hasChanges());
    settle();
    EXPECT_EQ(recorder().contractBytes(), 500 * MB);
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), 20 * MB);
    EXPECT_EQ(recorder().warningRate(), 30);
}

}  // namespace

namespace {

TEST_F(GuideEntries, TheTipLiesOverEverythingUntilItsButtonFadesItOut) {
    auto tip = TipView::initWithTitle("为什么要开启实时监控", "开启实时监控，可以全面监测手机流量的使用状况。");
    ASSERT_TRUE(tip->window());
    EXPECT_EQ(tip->frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_FALSE(driver.expect("为什么要开启实时监控"));  // the panel shows only when asked
    tip->showTip();
    driver.wait(0.5);
    EXPECT_TRUE(driver.expect("为什么要开启实时监控"));
    EXPECT_EQ(tip->tipPanel().transform(), ui::Transform::identity());
    render();
    ASSERT_TRUE(driver.tap("知道了"));
    driver.wait(0.5);
    EXPECT_FALSE(tip->window());
    EXPECT_FALSE(driver.expect("为什么要开启实时监控"));
}

}  // namespace
