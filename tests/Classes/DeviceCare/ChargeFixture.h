#pragma once
// The charge model on a virtual clock, fed the way the phone feeds it: the device's battery (its
// level in 0.05 steps, its state) and the status bar's whole percent that the poller reads every
// 10 s. A recording delegate keeps what the model told.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Device/Battery.h"
#include "Device/StatusBar.h"
#include "DeviceCare/ChargeStateMachine.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "UI/Application.h"

struct Told {
    int from = 0, to = 0;
    float level = 0;
    double time = 0;
};

struct RecordingDelegate : ChargeStateMachineDelegate {
    std::vector<Told> changes, revisions;
    std::vector<double> countdown;
    std::vector<double> finishOffers;
    std::vector<float> levels;
    void stateMachineChangeFromState(ChargeStateMachine&, int from, int to, float level, double time) override {
        changes.push_back({from, to, level, time});
    }
    void stateMachineReviseToState(ChargeStateMachine&, int state, float level, double time) override {
        revisions.push_back({0, state, level, time});
    }
    void stateMachineReviseRemenantTime(ChargeStateMachine&, double time) override { countdown.push_back(time); }
    void batteryLevelDidChange(float level) override { levels.push_back(level); }
    std::optional<bool> stateMachineNeedChargeFinishNotificationWithTime(ChargeStateMachine&, double time) override {
        finishOffers.push_back(time);
        return false;
    }
    std::vector<int> targets() const {
        std::vector<int> out;
        for (auto& c : changes) out.push_back(c.to);
        return out;
    }
};

class ChargeTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date::fromUnix(1'700'000'000));
        ui::Application::sharedApplication().becomeActive();
    }
    void TearDown() override {
        if (made_) ChargeStateMachine::setDelegate(nullptr);
        // The model and its poller go with the sandbox.
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        fnd::RunLoop::main().runUntilIdle();
    }
    // The device's battery is now so; the status bar shows it at once, the app hears of it on the
    // main run loop.
    static void device(int percent, dev::BatteryState state) {
        dev::Battery::currentDevice().simulate({percent, state});
        fnd::RunLoop::main().runUntilIdle();
    }
    // The status bar shows no battery item, so the poller has no reading.
    static void noStatusBarBattery() {
        auto items = dev::StatusBar::shared().items();
        items.battery.reset();
        dev::StatusBar::shared().setItems(items);
    }
    // The model made now, its first evaluation done, with the recording delegate.
    ChargeStateMachine& model() {
        ChargeStateMachine& m = ChargeStateMachine::sharedChargeStateMachine();
        if (!made_) {
            made_ = true;
            advance(ChargeStateMachine::kFirstEvaluation);
            ChargeStateMachine::setDelegate(&told);
        }
        return m;
    }
    static void advance(double seconds) { fnd::Clock::advance(seconds); }
    // Time for the poller to read the status bar again.
    static void poll() { advance(BatteryMonitor::kInterval); }

    RecordingDelegate told;
    bool made_ = false;
};
