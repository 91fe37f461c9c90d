/*
 * Follows the battery through numbered charge states and estimates the seconds left until the
 * charge ends. A battery notification or poller reading sets the level, is mapped with the battery
 * state to a target state, and runs a transition whose entry action renews the estimate before the
 * delegate and then the state observers are told. In the trickle phase a repeating timer counts
 * the estimate down. Leaving the foreground notes where the charge stood, so that the time away
 * can be taken off on return. One instance per sandbox holds all of this.
 */
#include "DeviceCare/ChargeStateMachine.h"

#include <algorithm>
#include <cmath>

#include "Device/Battery.h"
#include "Foundation/Clock.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Timer.h"
#include "UI/Application.h"

namespace {

// Names the delayed step for the run loop, so cancelDelay can drop it alone and leave a pending
// first evaluation in place; the destructor cancels without a name and drops both.
constexpr const char* kDelaySelector = "delayStateMachine:";
constexpr const char* kInitialSelector = "runChargeStateMachineInitially";

// The system's battery, as the model reads it.
int systemBatteryState() { return int(dev::Battery::currentDevice().batteryState()); }
float systemBatteryLevel() { return dev::Battery::currentDevice().batteryLevel(); }

// A level of -1 means "no reading"; estimates take it as an empty battery rather than as a charge
// below empty.
float forTimes(float level) { return std::clamp(level, 0.0f, 1.0f); }

// The fast and complementary phases' share of the estimate, in single precision as the model
// always reckoned it.
float chargingSeconds(float level) {
    // At level 0.75 a quarter of kFastAndComplementarySeconds is left, at 1.0 nothing.
    return (1.0f - forTimes(level)) * float(ChargeStateMachine::kFastAndComplementarySeconds);
}

}  // namespace

// ---- the one instance ----

namespace {
fnd::PerSandbox<ChargeStateMachine>& chargeModelInstance() {
    // Allocated once and not deleted, so the holder can still be reached while other static
    // objects are being destroyed at exit.
    static auto* shared = new fnd::PerSandbox<ChargeStateMachine>;
    return *shared;
}
}  // namespace

ChargeStateMachine& ChargeStateMachine::sharedChargeStateMachine() {
    return chargeModelInstance().get([] {
        std::shared_ptr<ChargeStateMachine> made(new ChargeStateMachine);
        // init cannot be part of the constructor: weak_from_this is empty until a shared_ptr owns
        // the object, and each handler registered with it would then do nothing.
        made->init();
        return made;
    });
}

// The delegate is a plain pointer, so it has to resign before it dies. The comparison keeps an old
// delegate from clearing its successor, and existing() avoids creating the machine just to detach
// from it.
void ChargeStateMachine::resignDelegate(ChargeStateMachineDelegate* delegate) {
    if (auto m = chargeModelInstance().existing(); m && m->delegate_ == delegate) m->delegate_ = nullptr;
}

void ChargeStateMachine::setDelegate(ChargeStateMachineDelegate* delegate) {
    sharedChargeStateMachine().delegate_ = delegate;
}
int ChargeStateMachine::chargeState() { return sharedChargeStateMachine().chargeState_; }
float ChargeStateMachine::chargeLevel() { return sharedChargeStateMachine().chargeLevel_; }
void ChargeStateMachine::setChargeLevel(float level) { sharedChargeStateMachine().setLevel(level); }
double ChargeStateMachine::trickleChargeTime() { return sharedChargeStateMachine().trickleChargeTime_; }
double ChargeStateMachine::remanentChargeTime() { return sharedChargeStateMachine().remanentChargeTime_; }
// Gives the trickle phase alone, without the fast and complementary share; remanentChargeTime has
// the full estimate.
double ChargeStateMachine::wholeChargeTime() { return trickleChargeTime(); }

// Changes the level and tells the level observers, but does not run the state machine. A value
// below 0.001 switches back to the system's reading, because realLevel takes it as absent.
void ChargeStateMachine::setPreciseLevel(float level) {
    ChargeStateMachine& m = sharedChargeStateMachine();
    m.preciseLevel_ = level;
    m.setLevel(m.realLevel());
}

namespace {
// Null and repeated observers are ignored, so an observer hears each change once. The list holds
// plain pointers: an observer must be removed before it is destroyed.
void addObserverOnce(std::vector<ChargeStateObserver*>& list, ChargeStateObserver* o) {
    if (o && std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
}
void removeObserverFrom(std::vector<ChargeStateObserver*>& list, ChargeStateObserver* o) {
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
}
}  // namespace

void ChargeStateMachine::addObserverForChargeState(ChargeStateObserver* o) {
    addObserverOnce(sharedChargeStateMachine().stateObservers_, o);
}
void ChargeStateMachine::removeObserverForChargeState(ChargeStateObserver* o) {
    removeObserverFrom(sharedChargeStateMachine().stateObservers_, o);
}
void ChargeStateMachine::addObserverForChargeLevel(ChargeStateObserver* o) {
    addObserverOnce(sharedChargeStateMachine().levelObservers_, o);
}
void ChargeStateMachine::removeObserverForChargeLevel(ChargeStateObserver* o) {
    removeObserverFrom(sharedChargeStateMachine().levelObservers_, o);
}

void ChargeStateMachine::setState(int state) {
    // Each loop walks its own copy of the list, so an observer may add or remove observers from
    // its callback without upsetting the loop. Observers are also told when the new state equals
    // the old one.
    for (auto* o : std::vector(stateObservers_)) o->chargeStateWillChange(chargeState_);
    chargeState_ = state;
    for (auto* o : std::vector(stateObservers_)) o->chargeStateDidChange(state);
}

void ChargeStateMachine::setLevel(float level) {
    chargeLevel_ = level;
    for (auto* o : std::vector(levelObservers_)) o->chargeLevelDidChange(level);
}

// Wall-clock seconds, which keep advancing while the app is suspended, as the time-away reckoning
// needs. They can also jump back when the clock is changed, hence the negative check on return.
double ChargeStateMachine::now() { return fnd::Clock::now().unixTime(); }

// ---- creation ----

void ChargeStateMachine::init() {
    dev::Battery::currentDevice().setBatteryMonitoringEnabled(true);
    // The poller's first reading comes at once and already runs the machine, before the trickle
    // time is set and before anyone is told.
    monitor_ = BatteryMonitor::sharedBatteryMonitor();
    monitor_->setEnabled(true, this);
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto on = [&](const char* name, void (ChargeStateMachine::*handler)()) {
        center.addObserverFor(this, name, nullptr, [weak = weak_from_this(), handler](const fnd::Notification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        });
    };
    on(dev::BatteryLevelDidChangeNotification, &ChargeStateMachine::batteryLevelDidChange);
    on(dev::BatteryStateDidChangeNotification, &ChargeStateMachine::batteryStateDidChange);
    on(ui::ApplicationWillResignActiveNotification, &ChargeStateMachine::applicationWillResignActive);
    on(ui::ApplicationDidBecomeActiveNotification, &ChargeStateMachine::applicationDidBecomeActive);
    trickleChargeTime_ = kTrickleSeconds;
    fnd::RunLoop::main().performAfter(this, kInitialSelector, kFirstEvaluation, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->runChargeStateMachineInitially();
    });
}

// The poller was handed a plain pointer to this object, so it must be switched off and given null
// before the object goes. The other callbacks hold weak pointers, but their registrations and the
// repeating timer are removed too.
ChargeStateMachine::~ChargeStateMachine() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    fnd::RunLoop::main().cancelPerforms(this);
    removeCountdown();
    if (monitor_) monitor_->setEnabled(false, nullptr);
}

// Starts over from state 0, although the poller's first reading may already have moved the
// machine. From 0, a charging phone at level 1.0 enters the waiting state 5 and not trickle at
// once. State observers hear of the reset, the delegate does not.
void ChargeStateMachine::runChargeStateMachineInitially() {
    chargeLevelBeforeBackground_ = realLevel();
    lastChargeState_ = 0;
    setState(0);
    changeChargeStateWithBatteryState(systemBatteryState(), chargeLevelBeforeBackground_);
}

// ---- levels and events ----

float ChargeStateMachine::realLevel() const { return preciseLevel_ >= 0.001f ? preciseLevel_ : systemBatteryLevel(); }

void ChargeStateMachine::batteryLevelDidChange() {
    // While a precise level is in use, the system's level does not run the machine; the delegate
    // is still told, with the level last set.
    if (preciseLevel_ < 0.001f) changeChargeStateWithBatteryState(systemBatteryState(), systemBatteryLevel());
    if (delegate_) delegate_->batteryLevelDidChange(chargeLevel_);
}

void ChargeStateMachine::batteryStateDidChange() {
    const int state = systemBatteryState();
    changeChargeStateWithBatteryState(state, realLevel());
    if (delegate_) delegate_->batteryStateDidChange(state);
}

void ChargeStateMachine::monitorDidChangeLevel(BatteryMonitor&, float level) {
    // Stored before realLevel is asked, so a reading of at least 0.001 takes effect at once and a
    // smaller one falls back to the system's level.
    preciseLevel_ = level;
    const float real = realLevel();
    changeChargeStateWithBatteryState(systemBatteryState(), real);
    if (delegate_) delegate_->batteryLevelDidChange(real);
}

void ChargeStateMachine::preciseLevelDidChange(const fnd::Value& userInfo) {
    const fnd::Value& level = userInfo["BatteryLevelKey"];
    if (!level.isNumber()) return;
    if (monitor_) monitorDidChangeLevel(*monitor_, float(level.asDouble()));
}

void ChargeStateMachine::changeChargeStateWithBatteryState(int batteryState, float batteryLevel) {
    // A full battery counts as 1.0 whatever the reading says, so a reading of 0.97 in battery
    // state 3 sets the level to 1.0.
    if (batteryState == 3) batteryLevel = 1.0f;
    setLevel(batteryLevel);
    runStateMachineWithBatteryState(batteryState, batteryLevel, false);
}

void ChargeStateMachine::runStateMachineWithBatteryState(int batteryState, float batteryLevel, bool force) {
    runStateMachineWithChargeState(chargeStateFromSubStateMachineWithBatteryState(batteryState, batteryLevel), force);
}

void ChargeStateMachine::cancelDelay() { fnd::RunLoop::main().cancelPerforms(this, kDelaySelector); }

// Maps battery state and level to a target state, but is no pure query: it sets the level, may
// schedule or cancel the delayed step and may replace the estimate. It reads chargeState_ as the
// state being left, so it must run before setState.
int ChargeStateMachine::chargeStateFromSubStateMachineWithBatteryState(int batteryState, float level) {
    setLevel(level);
    const int current = chargeState_;
    // Below 0.8 fast, then complementary, and at 1.0 trickle.
    auto byLevel = [level] { return level < kComplementaryFrom ? 2 : level < 1.0f ? 3 : 4; };
    switch (batteryState) {
    case 0:
    case 1:
        cancelDelay();
        return batteryState;
    case 2:
        if ((current == 0 || current == 1) && level == 1.0f) {
            // Cancelled before it is scheduled, so a second pass from the same state, as
            // applicationDidBecomeActive can make, restarts the wait and does not queue two steps.
            cancelDelay();
            fnd::RunLoop::main().performAfter(this, kDelaySelector, kTrickleDelay, [weak = weak_from_this()] {
                if (auto self = weak.lock()) self->delayStateMachine();
            });
            // State 5 has no entry action, so its estimate is set here; the countdown starts only
            // with the trickle phase.
            remanentChargeTime_ = trickleEstimate(now());
            return 5;
        }
        // Fast charging reaching 1.0 goes through complementary charging first; a complementary
        // charge that falls below 0.8 again (the charger gave less than the phone used) is fast
        // charging once more, as from every other state.
        if (current == 2) return level < kComplementaryFrom ? 2 : 3;
        return byLevel();
    case 3:
        if (current == 5) cancelDelay();
        return 6;
    default:
        return 0;
    }
}

void ChargeStateMachine::delayStateMachine() { runStateMachineWithChargeState(4, false); }

// ---- transitions ----

void ChargeStateMachine::runStateMachineWithChargeState(int target, bool force) {
    const int old = chargeState_;
    int result = 0;
    bool told = true;
    switch (target) {
    case 0:
    case 1:
        result = 1;
        gotoNotChargeState();
        break;
    case 2:
        result = 2;
        gotoFastChargeState();
        break;
    case 3:
        result = 3;
        gotoComplementaryChargeState();
        break;
    case 4:
        if (old == 4 || old == 6) {
            if (force) {
                result = 4;
                gotoTrickleChargeState();
            } else {
                told = false;
            }
        } else {
            result = 4;
            gotoTrickleChargeState();
        }
        break;
    case 5:
        result = (old == 0 || old == 1 || old == 5) ? 5 : 0;
        break;
    case 6:
        if ((old == 2 || old == 3 || old == 6) && !force) {
            told = false;
        } else {
            result = 6;
            gotoFullChargeState();
        }
        break;
    default:
        break;
    }
    // The delegate is called before setState, so chargeState() still returns the old state inside
    // this callback; the new one comes as an argument.
    if (told && delegate_) delegate_->stateMachineChangeFromState(*this, old, result, chargeLevel_, remanentChargeTime_);
    lastChargeState_ = old;
    setState(result);
}

// ---- entry actions ----

void ChargeStateMachine::gotoNotChargeState() {
    // Unplugging marks the end of a running trickle phase and keeps its beginning, so a later
    // resume can be shortened. Only the first reading sets the end; later ones must not move it,
    // or the interruption would look shorter.
    if (trickleBeginTimer_ != 0 && trickleEndTimer_ == 0) trickleEndTimer_ = now();
    removeCountdown();
    remanentChargeTime_ = 0;
}

void ChargeStateMachine::gotoFastChargeState() {
    removeCountdown();
    // Has to come before the sum: it forgets any earlier trickle phase and restores the full
    // kTrickleSeconds that is added below. At level 0.5 the estimate is half of
    // kFastAndComplementarySeconds plus kTrickleSeconds.
    trickleComplete();
    remanentChargeTime_ = double(chargingSeconds(chargeLevel_)) + trickleChargeTime_;
}

void ChargeStateMachine::gotoComplementaryChargeState() { gotoFastChargeState(); }

// A first entry starts a full phase now. With a beginning on record, the phase is shortened if it
// was interrupted and otherwise keeps its length; either way the estimate is set to that length.
void ChargeStateMachine::gotoTrickleChargeState() {
    if (trickleBeginTimer_ == 0) {
        trickleBeginTimer_ = now();
        trickleChargeTime_ = kTrickleSeconds;
        trickleEndTimer_ = 0;
    } else {
        calculateTrickleTimer();
    }
    remanentChargeTime_ = trickleChargeTime_;
    startRemnantChargingTimeCount();
}

void ChargeStateMachine::gotoFullChargeState() {
    remanentChargeTime_ = 0;
    removeCountdown();
    // Clears the record of the phase, so that the next trickle charge begins at full length and is
    // not taken for a resumed one.
    trickleComplete();
}

void ChargeStateMachine::trickleComplete() {
    trickleBeginTimer_ = 0;
    trickleEndTimer_ = 0;
    trickleChargeTime_ = kTrickleSeconds;
}

// An interrupted trickle phase that resumes is shortened by the time already spent in it, with
// half of the interruption credited back; it never grows past the full phase.
double ChargeStateMachine::trickleEstimate(double at) const {
    if (trickleBeginTimer_ == 0 || trickleEndTimer_ == 0) return trickleChargeTime_;
    const long gap = long(at - trickleEndTimer_);
    const long half = gap / 2;
    // With 600 seconds spent and a gap of 400, 600 - 200 = 400 seconds come off. With a gap of
    // 1400 the credit of 700 exceeds the time spent, and the minimum holds the result at
    // kTrickleSeconds.
    return std::min(trickleChargeTime_ - ((trickleEndTimer_ - trickleBeginTimer_) - double(half)), kTrickleSeconds);
}

void ChargeStateMachine::calculateTrickleTimer() {
    if (trickleBeginTimer_ == 0 || trickleEndTimer_ == 0) return;
    const double at = now();
    trickleChargeTime_ = trickleEstimate(at);
    trickleEndTimer_ = 0;
    // The phase restarts from now because the time spent is already off trickleChargeTime_; with
    // the old beginning, the next interruption would take it off again. One reading of the clock
    // serves both the estimate and the new beginning.
    trickleBeginTimer_ = at;
}

// ---- the countdown ----

void ChargeStateMachine::startRemnantChargingTimeCount() {
    // A running countdown is kept, since a second timer would take the estimate down twice as
    // fast.
    if (chargingTimer_) return;
    chargingTimer_ = fnd::Timer::scheduledTimer(kCountdownStep, true, [weak = weak_from_this()](fnd::Timer&) {
        if (auto self = weak.lock()) self->onRemanentChargingTimer();
    });
}

void ChargeStateMachine::removeCountdown() {
    if (chargingTimer_) chargingTimer_->invalidate();
    chargingTimer_.reset();
}

void ChargeStateMachine::onRemanentChargingTimer() {
    // With one and a half steps left, a tick leaves half a step; if the system still says
    // charging, kExtension is added before the delegate hears the figure. With one step or less
    // left, the tick moves on to the full state.
    if (remanentChargeTime_ > kCountdownStep) {
        remanentChargeTime_ -= kCountdownStep;
        postponeChargeTiming();
        if (delegate_) delegate_->stateMachineReviseRemenantTime(*this, remanentChargeTime_);
    } else {
        runStateMachineWithChargeState(6, false);
    }
}

// While the system still says charging the estimate does not run out: it is extended instead.
void ChargeStateMachine::postponeChargeTiming() {
    if (remanentChargeTime_ < kCountdownStep && systemBatteryState() == 2) remanentChargeTime_ += kExtension;
}

// ---- background and foreground ----

void ChargeStateMachine::applicationWillResignActive() {
    chargeLevelBeforeBackground_ = chargeLevel_;
    chargeStateBeforeBackground_ = chargeState_;
    if (trickleBeginTimer_ != 0 && trickleEndTimer_ == 0) trickleEndTimer_ = now();
    // Cleared first and set again only for states 2 to 6, so a phone that was not charging has no
    // start time and takes the ordinary path on return.
    startTimestampBackground_.reset();
    // The countdown holds while the app is away, as a suspended app's timers do: the revision on
    // return takes the whole time away off, so a countdown that ran on would count it twice.
    removeCountdown();
    if (chargeState_ >= 2 && chargeState_ <= 6) startTimestampBackground_ = now();
    if (chargeState_ >= 2 && chargeState_ <= 5) {
        // The delayed step must not fire while away; reviseChargeStateWhenBecomeActive enters the
        // trickle phase itself for a charge that left in state 5.
        if (chargeState_ == 5) cancelDelay();
        refreshLocalNotification();
    }
}

void ChargeStateMachine::refreshLocalNotification() {
    if (delegate_) delegate_->stateMachineNeedChargeFinishNotificationWithTime(*this, remanentChargeTime_);
}

void ChargeStateMachine::applicationDidBecomeActive() {
    const int s = systemBatteryState();
    float x = realLevel();
    const int t = chargeStateFromSubStateMachineWithBatteryState(s, x);
    // Below 1.0 and not full, an earlier trickle phase no longer counts, so the next one starts at
    // full length.
    if (s <= 2 && x < 1.0f) trickleBeginTimer_ = 0;
    if (s == 3) x = 1.0f;
    if (startTimestampBackground_ && t >= 2 && x >= 1.0f)
        reviseChargeStateWhenBecomeActive();
    else
        changeChargeStateWithBatteryState(s, x);
}

// The charge went on while the app was away: the estimate loses the time spent away, less what
// the fast and complementary phases took of it.
void ChargeStateMachine::reviseChargeStateWhenBecomeActive() {
    // The caller has checked that the start time is set; reading it when empty would be undefined.
    long elapsed = long(now() - *startTimestampBackground_);
    if (elapsed < 0) {  // the clock was set back: the time away is unknown
        trickleEndTimer_ = 0;
        if (remanentChargeTime_ == 0) return;
        runStateMachineWithChargeState(6, true);
        return;
    }
    if (systemBatteryState() == 3) {
        remanentChargeTime_ = 0;
        // Forced, because without force a charge in state 2, 3 or 6 would not run
        // gotoFullChargeState.
        runStateMachineWithChargeState(6, true);
        return;
    }
    if (chargeStateBeforeBackground_ == 6) {
        // The charge was already full on leaving, so a new trickle phase starts now and none of
        // the time away comes off it.
        gotoTrickleChargeState();
        elapsed = 0;
    } else if (chargeStateBeforeBackground_ == 5) {
        gotoTrickleChargeState();
    } else if (chargeStateBeforeBackground_ >= 2 && chargeStateBeforeBackground_ <= 4) {
        trickleEndTimer_ = 0;
        // Leaving at level 0.5, half of kFastAndComplementarySeconds is first taken from the time
        // away and only the rest counts against the trickle phase. At level 1.0 all of it counts.
        elapsed = long(double(elapsed) - double(chargingSeconds(chargeLevelBeforeBackground_)));
        // What is left of the time away was spent in the trickle phase, so it comes off the trickle
        // phase: the estimate of a fast or complementary charge still holds the time those phases
        // took, which the time away has already paid for.
        if (chargeStateBeforeBackground_ != 4) remanentChargeTime_ = std::min(remanentChargeTime_, trickleChargeTime_);
    }
    reviseChargeStateToTrickleChargingWhenBecomeActive(double(elapsed));
}

void ChargeStateMachine::reviseChargeStateToTrickleChargingWhenBecomeActive(double elapsed) {
    // With 1000 seconds left, 400 away leave 600; 1200 away would leave less than nothing, so
    // kExtension stands in.
    remanentChargeTime_ = remanentChargeTime_ - elapsed > 0 ? remanentChargeTime_ - elapsed : kExtension;
    setLevel(realLevel());
    lastChargeState_ = chargeState_;
    // Sets the state directly: gotoTrickleChargeState would overwrite the revised estimate with
    // the phase's full length. The delegate hears of it through its revise callback, not as a
    // transition.
    setState(4);
    if (remanentChargeTime_ > kCountdownStep) startRemnantChargingTimeCount();
    if (delegate_) delegate_->stateMachineReviseToState(*this, 4, 1.0f, remanentChargeTime_);
}
