// The battery level poller: the status bar's percentage read on its own thread every 10 s and on
// becoming active, told on the main thread only when it changes.
#include <gtest/gtest.h>

#include <vector>

#include "Device/StatusBar.h"
#include "DeviceCare/BatteryMonitor.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "UI/Application.h"

namespace {

// Keeps the levels in the order they were told, so a test can compare the whole sequence.
// offMainThread latches: one call off the main thread leaves it true for good.
struct Levels : BatteryMonitorDelegate {
    std::vector<float> heard;
    bool offMainThread = false;
    void monitorDidChangeLevel(BatteryMonitor&, float level) override {
        heard.push_back(level);
        offMainThread |= !fnd::RunLoop::isMainThread();
    }
};

// Changes the battery item alone: the current items are fetched, edited and set back. An empty
// optional removes the item, which the poller reports as -1.
void statusBarPercent(std::optional<int> percent) {
    auto items = dev::StatusBar::shared().items();
    if (percent)
        items.battery = dev::StatusBar::Battery{*percent, 1};
    else
        items.battery.reset();
    dev::StatusBar::shared().setItems(items);
}

class Poller : public testing::Test {
protected:
    void SetUp() override {
        // The virtual clock has to be in place before a test enables monitoring, because advance()
        // then drives the 10 s period without real waiting.
        fnd::Clock::useVirtual(fnd::Date::fromUnix(1'700'000'000));
        ui::Application::sharedApplication().becomeActive();
    }
    void TearDown() override { fnd::Sandbox::setRoot(fnd::Sandbox::root()); }
};

}  // namespace

TEST_F(Poller, ReadsEveryTenSecondsAndTellsOnlyChanges) {
    statusBarPercent(64);
    EXPECT_EQ(BatteryMonitor::currentQuantity(), -1.0f);  // not enabled
    Levels d;
    BatteryMonitor::setBatteryMonitoringEnabled(true, &d);
    EXPECT_EQ(d.heard, std::vector<float>{0.64f});  // at once
    statusBarPercent(63);
    // 9.9 s and then 0.1 s straddle the period: still one reading told just before the tenth
    // second, the second one told on it.
    fnd::Clock::advance(9.9);
    EXPECT_EQ(d.heard.size(), 1u);
    fnd::Clock::advance(0.1);
    EXPECT_EQ(d.heard, (std::vector<float>{0.64f, 0.63f}));
    fnd::Clock::advance(30);  // the same reading three times: nothing more
    EXPECT_EQ(d.heard.size(), 2u);
    statusBarPercent(std::nullopt);  // no battery item: no reading
    // Two periods pass without a battery item, yet -1 is told once, since the second -1 is no
    // change.
    fnd::Clock::advance(20);
    EXPECT_EQ(d.heard, (std::vector<float>{0.64f, 0.63f, -1.0f}));
    EXPECT_FALSE(d.offMainThread);
}

TEST_F(Poller, BecomingActiveReadsAtOnce) {
    statusBarPercent(20);
    Levels d;
    BatteryMonitor::setBatteryMonitoringEnabled(true, &d);
    // The clock is not advanced after this, so 0.25 can come from nothing but becoming active.
    statusBarPercent(25);
    auto& app = ui::Application::sharedApplication();
    app.resignActive();
    app.becomeActive();
    EXPECT_EQ(d.heard, (std::vector<float>{0.2f, 0.25f}));
}

TEST_F(Poller, EnablingTwiceKeepsTheFirstDelegateAndDisablingStopsIt) {
    statusBarPercent(50);
    Levels first, second;
    BatteryMonitor::setBatteryMonitoringEnabled(true, &first);
    // Enabling while already enabled leaves the first delegate in place; the second hears nothing,
    // not even a first reading.
    BatteryMonitor::setBatteryMonitoringEnabled(true, &second);
    statusBarPercent(51);
    fnd::Clock::advance(10);
    EXPECT_EQ(first.heard, (std::vector<float>{0.5f, 0.51f}));
    EXPECT_TRUE(second.heard.empty());

    BatteryMonitor::setBatteryMonitoringEnabled(false, nullptr);
    EXPECT_FALSE(BatteryMonitor::isBatteryMonitoringEnabled());
    EXPECT_EQ(BatteryMonitor::sharedBatteryMonitor()->level(), -1.0f);
    // With monitoring off, neither three periods nor a return to active may deliver this 70.
    statusBarPercent(70);
    fnd::Clock::advance(30);
    ui::Application::sharedApplication().resignActive();
    ui::Application::sharedApplication().becomeActive();
    EXPECT_EQ(first.heard.size(), 2u);

    // Enabled again, it reads afresh; its first reading reaches the delegate whatever it is.
    BatteryMonitor::setBatteryMonitoringEnabled(true, &second);
    EXPECT_EQ(second.heard, std::vector<float>{0.7f});
    // A period with the level still at 70 adds nothing; the 71 set after it is told on the next
    // one.
    fnd::Clock::advance(10);
    statusBarPercent(71);
    fnd::Clock::advance(10);
    EXPECT_EQ(second.heard, (std::vector<float>{0.7f, 0.71f}));
}
