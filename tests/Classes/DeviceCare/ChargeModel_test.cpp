// The charge model fed through the device's battery and the status bar's percentage: its states,
// estimates, countdown, the learned trickle time and the return from the background.
#include <cmath>

#include "ChargeFixture.h"

using dev::BatteryState;

namespace {

// Puts the model into `state` through transitions of its own table.
void enter(ChargeStateMachine& m, int state) {
    m.runStateMachineWithChargeState(1, false);
    if (state == 0) {
        m.runStateMachineWithChargeState(6, false);
        m.runStateMachineWithChargeState(6, false);  // 6 in 6 falls silently to 0
    } else if (state != 1) {
        m.runStateMachineWithChargeState(state, false);
    }
    ASSERT_EQ(m.state(), state);
}

}  // namespace

TEST_F(ChargeTest, TransitionTable) {
    struct Case {
        int from, target;
        bool force;
        int result;
        bool told;
    } cases[] = {
        {4, 0, false, 1, true},  {6, 1, false, 1, true},  {0, 2, false, 2, true},  {2, 2, false, 2, true},
        {5, 3, false, 3, true},  {3, 4, false, 4, true},  {5, 4, false, 4, true},  {4, 4, true, 4, true},
        {6, 4, true, 4, true},   {4, 4, false, 0, false}, {6, 4, false, 0, false}, {1, 5, false, 5, true},
        {5, 5, false, 5, true},  {2, 5, false, 0, true},  {6, 5, false, 0, true},  {4, 6, false, 6, true},
        {0, 6, false, 6, true},  {2, 6, true, 6, true},   {3, 6, false, 0, false}, {6, 6, false, 0, false},
    };
    device(50, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    for (const Case& c : cases) {
        enter(m, c.from);
        told.changes.clear();
        m.runStateMachineWithChargeState(c.target, c.force);
        EXPECT_EQ(m.state(), c.result) << c.from << " -> " << c.target << (c.force ? " forced" : "");
        EXPECT_EQ(m.lastChargeState(), c.from);
        EXPECT_EQ(told.changes.size(), c.told ? 1u : 0u) << c.from << " -> " << c.target;
    }
}

TEST_F(ChargeTest, TargetsByBatteryStateLevelAndCurrentState) {
    struct Case {
        int current, battery;
        float level;
        int target;
    } cases[] = {
        {2, 0, 0.5f, 0},  {4, 1, 1.0f, 1},  {1, 2, 1.0f, 5},  {0, 2, 1.0f, 5},  {1, 2, 0.99f, 3},
        {2, 2, 0.79f, 2}, {2, 2, 1.0f, 3},  {3, 2, 0.8f, 3},  {3, 2, 1.0f, 4},  {4, 2, 0.5f, 2},
        {6, 2, 0.9f, 3},  {5, 2, 1.0f, 4},  {2, 3, 0.4f, 6},  {5, 3, 1.0f, 6},  {1, 9, 0.5f, 0},
        // Complementary charging that falls below 0.8 is fast charging again, not trickle.
        {3, 2, 0.7f, 2},
    };
    device(50, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    for (const Case& c : cases) {
        enter(m, c.current);
        EXPECT_EQ(m.chargeStateFromSubStateMachineWithBatteryState(c.battery, c.level), c.target)
            << "state " << c.current << ", battery " << c.battery << " at " << c.level;
        EXPECT_EQ(m.level(), c.level);
    }
}

TEST_F(ChargeTest, ChargingFromHalfEstimatesAndTellsEachLevel) {
    device(50, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    EXPECT_EQ(m.state(), 1);
    device(50, BatteryState::Charging);
    ASSERT_EQ(told.changes.size(), 1u);
    EXPECT_EQ(told.changes[0].from, 1);
    EXPECT_EQ(told.changes[0].to, 2);
    EXPECT_EQ(told.changes[0].time, 8100);  // 0.5 x 9000 + 3600
    EXPECT_EQ(ChargeStateMachine::remanentChargeTime(), 8100);

    // The poller's whole percent is the level the model works with; each new one is told 2 -> 2.
    device(53, BatteryState::Charging);
    poll();
    device(61, BatteryState::Charging);
    poll();
    ASSERT_EQ(told.changes.size(), 3u);
    EXPECT_EQ(told.changes[1].to, 2);
    EXPECT_FLOAT_EQ(told.changes[1].level, 0.53f);
    EXPECT_NEAR(told.changes[1].time, 0.47 * 9000 + 3600, 0.01);
    EXPECT_EQ(told.changes[2].from, 2);
    EXPECT_FLOAT_EQ(ChargeStateMachine::chargeLevel(), 0.61f);

    // At 1.0 fast charging goes to complementary charging first, and the next event to trickle.
    device(100, BatteryState::Charging);
    poll();
    EXPECT_EQ(m.state(), 3);
    EXPECT_EQ(m.remanentTime(), 3600);
    m.changeChargeStateWithBatteryState(2, 1.0f);
    EXPECT_EQ(m.state(), 4);
    EXPECT_TRUE(m.isCountingDown());
}

TEST_F(ChargeTest, ComplementaryChargeFallingBelowFourFifthsIsFastAgain) {
    device(85, BatteryState::Charging);
    ChargeStateMachine& m = model();
    EXPECT_EQ(m.state(), 3);
    device(70, BatteryState::Charging);
    poll();
    ASSERT_FALSE(told.changes.empty());
    EXPECT_EQ(told.changes.back().from, 3);
    EXPECT_EQ(told.changes.back().to, 2);
    EXPECT_NEAR(told.changes.back().time, 6300, 0.01);
    EXPECT_FALSE(m.isCountingDown());
}

TEST_F(ChargeTest, FullWhenPluggedGoesToTrickleFiveSecondsLater) {
    device(100, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    device(100, BatteryState::Charging);
    EXPECT_EQ(m.state(), 5);
    ASSERT_EQ(told.changes.size(), 1u);
    EXPECT_EQ(told.changes[0].time, 3600);
    advance(4.9);
    EXPECT_EQ(m.state(), 5);
    advance(0.1);
    EXPECT_EQ(m.state(), 4);
    EXPECT_EQ(told.targets(), (std::vector<int>{5, 4}));
    EXPECT_TRUE(m.isCountingDown());

    // A further trickle target falls silently to 0 and leaves the countdown running.
    m.changeChargeStateWithBatteryState(2, 1.0f);
    EXPECT_EQ(m.state(), 0);
    EXPECT_EQ(told.changes.size(), 2u);
    advance(60);
    ASSERT_EQ(told.countdown.size(), 1u);
    EXPECT_EQ(told.countdown[0], 3540);

    // Full: 0 -> 6, countdown gone; 6 again falls silently to 0, and the next event is 0 -> 6.
    device(100, BatteryState::Full);
    EXPECT_EQ(m.state(), 6);
    EXPECT_FALSE(m.isCountingDown());
    m.changeChargeStateWithBatteryState(3, 1.0f);
    EXPECT_EQ(m.state(), 0);
    m.changeChargeStateWithBatteryState(3, 1.0f);
    EXPECT_EQ(m.state(), 6);
    EXPECT_EQ(told.targets(), (std::vector<int>{5, 4, 6, 6}));
}

TEST_F(ChargeTest, UnpluggingDuringTheDelayCancelsIt) {
    device(100, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    device(100, BatteryState::Charging);
    device(100, BatteryState::Unplugged);
    advance(10);
    EXPECT_EQ(m.state(), 1);
    EXPECT_EQ(told.targets(), (std::vector<int>{5, 1}));
}

// An interruption 1200 s into a trickle phase planned at 3600 s, resumed 600 s later: the phase
// is shorter by the 1200 s spent, with half the 600 s break credited back.
TEST_F(ChargeTest, InterruptedTrickleResumesWithTheTimeLeft) {
    device(100, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    device(100, BatteryState::Charging);
    advance(5);
    ASSERT_EQ(m.state(), 4);
    advance(1200);
    device(100, BatteryState::Unplugged);
    EXPECT_EQ(m.state(), 1);
    EXPECT_FALSE(m.isCountingDown());
    advance(600);
    device(100, BatteryState::Charging);
    ASSERT_EQ(told.changes.back().to, 5);
    EXPECT_EQ(told.changes.back().time, 2700);

    // Charging again below 1.0 forgets what was learned.
    advance(5);
    ASSERT_EQ(m.state(), 4);
    device(90, BatteryState::Charging);
    poll();
    EXPECT_EQ(m.state(), 3);
    EXPECT_EQ(m.trickleTime(), 3600);
    EXPECT_EQ(m.trickleBeginTimer(), 0);
}

TEST_F(ChargeTest, CountdownIsExtendedWhileChargingAndEndsFull) {
    device(100, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    device(100, BatteryState::Charging);
    advance(5);
    advance(1220);
    device(100, BatteryState::Unplugged);
    advance(595);
    device(100, BatteryState::Charging);
    advance(5);  // 600 s after the break: 3600 - (1220 - 300)
    ASSERT_EQ(m.state(), 4);
    ASSERT_EQ(m.remanentTime(), 2680);
    advance(43 * 60);
    ASSERT_EQ(m.remanentTime(), 100);
    advance(60);
    EXPECT_EQ(m.remanentTime(), 640);  // 40 left while still charging: 600 more
    EXPECT_EQ(told.countdown.back(), 640);

    // Broken off 2640 s into this phase and resumed at once: 42 s are left, and the next step,
    // with no more than a step to go, ends it full.
    device(100, BatteryState::Unplugged);
    device(100, BatteryState::Charging);
    advance(5);
    ASSERT_EQ(m.state(), 4);
    EXPECT_EQ(m.remanentTime(), 42);
    told.changes.clear();
    advance(60);
    EXPECT_EQ(m.state(), 6);
    ASSERT_EQ(told.changes.size(), 1u);
    EXPECT_EQ(told.changes[0].from, 4);
}

// Away in fast charging at 0.5 for 6000 s and back at 1.0: 4500 s of it went to the fast and
// complementary phases, 1500 s to the trickle phase, whose 3600 s leave 2100.
TEST_F(ChargeTest, ReturnAfterTheChargeCompletedAwayRevisesTheEstimate) {
    struct Case {
        const char* what;
        bool pollerReads;
    } cases[] = {{"the poller reads the status bar while away", true},
                 {"no poller reading, the new level first seen on return", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        SetUp();
        made_ = false;
        told = RecordingDelegate{};
        device(50, BatteryState::Charging);
        if (!c.pollerReads) noStatusBarBattery();
        ChargeStateMachine& m = model();
        poll();
        ASSERT_EQ(m.state(), 2);
        ASSERT_EQ(m.remanentTime(), 8100);
        auto& app = ui::Application::sharedApplication();
        app.enterBackground();  // from a new application, active from the set-up
        advance(c.pollerReads ? 5990 : 6000);
        dev::Battery::currentDevice().simulate({100, BatteryState::Charging});
        if (c.pollerReads) {
            poll();  // the 6000th second
            ASSERT_EQ(m.state(), 3);
            ASSERT_EQ(m.remanentTime(), 3600);
        } else {
            noStatusBarBattery();
        }
        app.becomeActive();
        ASSERT_EQ(told.revisions.size(), 1u);
        EXPECT_EQ(told.revisions[0].to, 4);
        EXPECT_EQ(told.revisions[0].level, 1.0f);
        EXPECT_EQ(told.revisions[0].time, 2100);
        EXPECT_EQ(m.state(), 4);
        EXPECT_TRUE(m.isCountingDown());
        ChargeStateMachine::setDelegate(nullptr);
    }
}

// Away while trickle charging: each second away counts once, so what is left on return is the
// time left on leaving less the time away (the countdown holds meanwhile, as a suspended app's
// does); once the time away passes it, the 600 s extension stands, and full is never
// declared while the estimate still shows time left.
TEST_F(ChargeTest, TimeAwayWhileTrickleChargingCountsOnce) {
    struct Case {
        double away;
        double left;
    } cases[] = {{1000, 2600}, {1800, 1800}, {3000, 600}, {3700, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        SetUp();
        made_ = false;
        told = RecordingDelegate{};
        device(100, BatteryState::Unplugged);
        ChargeStateMachine& m = model();
        device(100, BatteryState::Charging);
        advance(5);
        ASSERT_EQ(m.state(), 4);
        ASSERT_EQ(m.remanentTime(), 3600);
        auto& app = ui::Application::sharedApplication();
        app.enterBackground();
        told.changes.clear();
        advance(c.away);
        EXPECT_TRUE(told.changes.empty());  // nothing declared while away
        app.becomeActive();
        ASSERT_EQ(told.revisions.size(), 1u);
        EXPECT_EQ(told.revisions[0].time, c.left);
        EXPECT_EQ(m.remanentTime(), c.left);
        EXPECT_EQ(m.state(), 4);
        ChargeStateMachine::setDelegate(nullptr);
    }
}

TEST_F(ChargeTest, ReturnWithTheClockSetBackIsFull) {
    device(50, BatteryState::Charging);
    ChargeStateMachine& m = model();
    auto& app = ui::Application::sharedApplication();
    app.enterBackground();
    advance(600);
    fnd::Clock::setWallTime(fnd::Clock::now().adding(-7200));
    device(100, BatteryState::Charging);
    app.becomeActive();
    EXPECT_EQ(m.state(), 6);
    EXPECT_EQ(told.changes.back().to, 6);
    EXPECT_TRUE(told.revisions.empty());
}

TEST_F(ChargeTest, LeavingTheForegroundWhileChargingOffersTheFinishNotification) {
    device(100, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    device(100, BatteryState::Charging);
    ASSERT_EQ(m.state(), 5);
    auto& app = ui::Application::sharedApplication();
    app.resignActive();
    ASSERT_EQ(told.finishOffers.size(), 1u);
    EXPECT_EQ(told.finishOffers[0], 3600);
    advance(10);
    EXPECT_EQ(m.state(), 5);  // leaving in state 5 cancels the step to trickle
    device(100, BatteryState::Unplugged);
    app.becomeActive();
    app.resignActive();
    EXPECT_EQ(told.finishOffers.size(), 1u);  // not charging: nothing to offer
}

TEST_F(ChargeTest, WithoutAPollerReadingTheSystemLevelCounts) {
    device(53, BatteryState::Unplugged);
    ChargeStateMachine& m = model();
    EXPECT_FLOAT_EQ(m.level(), 0.53f);
    noStatusBarBattery();
    poll();
    EXPECT_EQ(m.preciseLevel(), -1.0f);
    EXPECT_FLOAT_EQ(m.level(), 0.5f);
    ASSERT_FALSE(told.levels.empty());
    EXPECT_FLOAT_EQ(told.levels.back(), 0.5f);
    // From now on the system's own level changes run the model.
    device(20, BatteryState::Unplugged);
    noStatusBarBattery();
    EXPECT_FLOAT_EQ(m.level(), 0.2f);
}

TEST_F(ChargeTest, ObserversHearTheStateBeforeAndAfterAndEveryLevel) {
    struct Observer : ChargeStateObserver {
        std::vector<std::string> heard;
        void chargeStateWillChange(int s) override { heard.push_back("will " + std::to_string(s)); }
        void chargeStateDidChange(int s) override { heard.push_back("did " + std::to_string(s)); }
        void chargeLevelDidChange(float l) override { heard.push_back("level " + std::to_string(int(std::lround(l * 100)))); }
    } o;
    device(40, BatteryState::Unplugged);
    model();
    ChargeStateMachine::addObserverForChargeState(&o);
    ChargeStateMachine::addObserverForChargeLevel(&o);
    device(40, BatteryState::Charging);
    EXPECT_EQ(o.heard, (std::vector<std::string>{"level 40", "level 40", "will 1", "did 2"}));
    ChargeStateMachine::removeObserverForChargeState(&o);
    ChargeStateMachine::removeObserverForChargeLevel(&o);
    o.heard.clear();
    device(40, BatteryState::Unplugged);
    EXPECT_TRUE(o.heard.empty());
}
