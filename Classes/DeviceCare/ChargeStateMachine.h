#pragma once
// The model of the battery's charge: from the system's battery state and level, and from the finer
// level of the battery level poller, it keeps a charge state, the charge level and an estimate of
// the seconds left until charging is complete. It learns how long the last, trickle phase of a
// charge takes, carries its estimate across the time the app spends in the background, and tells
// one delegate of every change. One per sandbox, made on first use, on the main thread.
//
// Charge states: 0 undetermined (at first, and after a refused transition), 1 not charging,
// 2 fast charging (below 0.8), 3 complementary charging (0.8 to below 1.0), 4 trickle charging
// (the timed last phase after 1.0), 5 just reached 1.0 (trickle follows 5 s later), 6 full.
#include <memory>
#include <optional>
#include <vector>

#include "DeviceCare/BatteryMonitor.h"
#include "Foundation/Value.h"

namespace fnd {
class Timer;
}

class ChargeStateMachine;

// Every callback is optional; the model sends each one only when the delegate answers it.
class ChargeStateMachineDelegate {
public:
    virtual ~ChargeStateMachineDelegate() = default;
    // Every transition that is not silent; during it the model still reports the old state.
    virtual void stateMachineChangeFromState(ChargeStateMachine&, int fromState, int toState, float chargeLevel,
                                             double chargeTime) {
        (void)fromState, (void)toState, (void)chargeLevel, (void)chargeTime;
    }
    // The estimate was revised on the return to the foreground (always state 4, level 1.0).
    virtual void stateMachineReviseToState(ChargeStateMachine&, int state, float chargeLevel, double chargeTime) {
        (void)state, (void)chargeLevel, (void)chargeTime;
    }
    // A countdown step that left more than 60 s.
    virtual void stateMachineReviseRemenantTime(ChargeStateMachine&, double chargeTime) { (void)chargeTime; }
    virtual void batteryStateDidChange(int batteryState) { (void)batteryState; }
    virtual void batteryLevelDidChange(float level) { (void)level; }
    // The app leaves the foreground while charging (states 2 to 5): whether the delegate wants a
    // notification when charging completes. The model schedules none itself, whatever the answer.
    virtual std::optional<bool> stateMachineNeedChargeFinishNotificationWithTime(ChargeStateMachine&, double chargeTime) {
        (void)chargeTime;
        return std::nullopt;
    }
    // Never sent.
    virtual void statemachineLogFullCycleChargeAtTime(ChargeStateMachine&, double time) { (void)time; }
};

// Observation of the two observable properties, "chargeState" (told before each change as well as
// after it) and "chargeLevel"; each set is told, equal value or not.
class ChargeStateObserver {
public:
    virtual ~ChargeStateObserver() = default;
    virtual void chargeStateWillChange(int currentState) { (void)currentState; }
    virtual void chargeStateDidChange(int newState) { (void)newState; }
    virtual void chargeLevelDidChange(float newLevel) { (void)newLevel; }
};

class ChargeStateMachine : public BatteryMonitorDelegate, public std::enable_shared_from_this<ChargeStateMachine> {
public:
    // Class operations: each works on the one instance, making it when there is none.
    static ChargeStateMachine& sharedChargeStateMachine();
    static void setDelegate(ChargeStateMachineDelegate* delegate);  // not owned; null clears it
    // Clears the delegate when it is this one (a delegate going away), making no model for it.
    static void resignDelegate(ChargeStateMachineDelegate* delegate);
    static int chargeState();
    static float chargeLevel();
    static void setChargeLevel(float level);
    static double trickleChargeTime();
    static double remanentChargeTime();
    static double wholeChargeTime();  // the same as trickleChargeTime
    static void setPreciseLevel(float level);
    static void addObserverForChargeState(ChargeStateObserver* observer);
    static void removeObserverForChargeState(ChargeStateObserver* observer);
    static void addObserverForChargeLevel(ChargeStateObserver* observer);
    static void removeObserverForChargeLevel(ChargeStateObserver* observer);

    // The fixed figures of the model.
    static constexpr double kFastAndComplementarySeconds = 9000;  // from 0.0 to 1.0
    static constexpr double kTrickleSeconds = 3600;
    static constexpr double kCountdownStep = 60;
    static constexpr double kExtension = 600;
    static constexpr double kTrickleDelay = 5.0;
    static constexpr double kFirstEvaluation = 1.0;
    static constexpr double kComplementaryFrom = 0.8;

    ~ChargeStateMachine() override;
    ChargeStateMachine(const ChargeStateMachine&) = delete;
    ChargeStateMachine& operator=(const ChargeStateMachine&) = delete;

    ChargeStateMachineDelegate* delegate() const { return delegate_; }
    int state() const { return chargeState_; }
    int lastChargeState() const { return lastChargeState_; }
    float level() const { return chargeLevel_; }
    float preciseLevel() const { return preciseLevel_; }
    double trickleTime() const { return trickleChargeTime_; }
    double remanentTime() const { return remanentChargeTime_; }
    double trickleBeginTimer() const { return trickleBeginTimer_; }
    double trickleEndTimer() const { return trickleEndTimer_; }
    bool isCountingDown() const { return chargingTimer_ != nullptr; }

    // The poller's level when it has one (0.001 or more), else the system's.
    float realLevel() const;
    void changeChargeStateWithBatteryState(int batteryState, float batteryLevel);
    void runStateMachineWithBatteryState(int batteryState, float batteryLevel, bool force);
    int chargeStateFromSubStateMachineWithBatteryState(int batteryState, float batteryLevel);
    void runStateMachineWithChargeState(int target, bool force);

    // Event handlers.
    void batteryLevelDidChange();
    void batteryStateDidChange();
    void monitorDidChangeLevel(BatteryMonitor& monitor, float level) override;
    // Takes {"BatteryLevelKey": level} as the poller would give it; nothing registers it.
    void preciseLevelDidChange(const fnd::Value& userInfo);
    void applicationWillResignActive();
    void applicationDidBecomeActive();

private:
    ChargeStateMachine() = default;
    void init();
    void runChargeStateMachineInitially();
    void delayStateMachine();
    void cancelDelay();

    void gotoNotChargeState();
    void gotoFastChargeState();
    void gotoComplementaryChargeState();
    void gotoTrickleChargeState();
    void gotoFullChargeState();
    void trickleComplete();
    void calculateTrickleTimer();
    // What calculateTrickleTimer would make of the trickle time, without storing it.
    double trickleEstimate(double now) const;
    void startRemnantChargingTimeCount();
    void removeCountdown();
    void onRemanentChargingTimer();
    void postponeChargeTiming();
    void reviseChargeStateWhenBecomeActive();
    void reviseChargeStateToTrickleChargingWhenBecomeActive(double elapsed);
    void refreshLocalNotification();

    void setState(int state);
    void setLevel(float level);
    static double now();

    ChargeStateMachineDelegate* delegate_ = nullptr;
    float chargeLevel_ = 0;
    float preciseLevel_ = 0;
    int chargeState_ = 0;
    int lastChargeState_ = 0;
    std::optional<double> startTimestampBackground_;  // seconds since 1970
    double remanentChargeTime_ = 0;
    float chargeLevelBeforeBackground_ = 0;
    int chargeStateBeforeBackground_ = 0;
    double trickleChargeTime_ = 0;
    std::shared_ptr<fnd::Timer> chargingTimer_;
    double trickleBeginTimer_ = 0, trickleEndTimer_ = 0;  // seconds since 1970; 0 when not set
    std::shared_ptr<BatteryMonitor> monitor_;
    std::vector<ChargeStateObserver*> stateObservers_, levelObservers_;
};
