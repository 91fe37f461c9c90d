/*
 * Keeps the session's settings in one process-wide record behind a mutex, and passes interruptions
 * and input changes on. The setters look in a set of steps marked to fail before they write, so a
 * refused call leaves the old value. An interruption flips its flag under the lock, reaches the
 * players (and, at its start, the input queues) with the lock released, and last hands the
 * delegate's call to the main thread. Input availability and channel count are asked of the
 * microphone each time, not stored.
 */
#include "Device/AudioSession.h"

#include <mutex>
#include <set>

#include "Device/AudioPlayer.h"
#include "Device/AudioQueue.h"
#include "Device/Microphone.h"
#include "Foundation/RunLoop.h"

namespace dev {

struct AudioSession::State {
    mutable std::mutex mu;
    bool active = false;
    bool mix = false;
    std::string category = "AVAudioSessionCategorySoloAmbient";
    std::set<Step> failing;
    AudioSessionDelegate* delegate = nullptr;
    bool interrupted = false;
    double hardwareRate = 44100;
};

AudioSession& AudioSession::sharedInstance() {
    static AudioSession s;
    return s;
}

AudioSession::State& AudioSession::state() const {
    static State s;
    return s;
}

bool AudioSession::setActive(bool active) {
    State& s = state();
    std::lock_guard g(s.mu);
    // Activation and deactivation fail independently: with only Deactivate in the set,
    // setActive(true) still succeeds while setActive(false) returns false and leaves the session
    // active.
    if (s.failing.count(active ? Step::Activate : Step::Deactivate)) return false;
    s.active = active;
    return true;
}

bool AudioSession::setCategory(const std::string& category) {
    State& s = state();
    std::lock_guard g(s.mu);
    if (s.failing.count(Step::Category)) return false;
    s.category = category;
    return true;
}

bool AudioSession::setMixWithOthers(bool mix) {
    State& s = state();
    std::lock_guard g(s.mu);
    if (s.failing.count(Step::MixProperty)) return false;
    s.mix = mix;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard g(state().mu);
    return state().active;
}
std::string AudioSession::category() const {
    std::lock_guard g(state().mu);
    // The string is copied before the guard lets go, so a later setCategory cannot change what the
    // caller holds.
    return state().category;
}
bool AudioSession::mixesWithOthers() const {
    std::lock_guard g(state().mu);
    return state().mix;
}

void AudioSession::simulateFailure(Step step, bool fails) {
    std::lock_guard g(state().mu);
    if (fails)
        state().failing.insert(step);
    else
        state().failing.erase(step);
}

// The delegate stays registered across a reset; the other fields return to the values State starts
// with.
void AudioSession::resetSimulation() {
    std::lock_guard g(state().mu);
    state().failing.clear();
    state().interrupted = false;
    state().hardwareRate = 44100;
    state().active = false;
    state().mix = false;
    state().category = "AVAudioSessionCategorySoloAmbient";
}

bool AudioSession::inputIsAvailable() const { return Microphone::isAvailable(); }

double AudioSession::currentHardwareSampleRate() const {
    std::lock_guard g(state().mu);
    return state().hardwareRate;
}

unsigned AudioSession::currentHardwareInputNumberOfChannels() const { return Microphone::isAvailable() ? 1 : 0; }

void AudioSession::setDelegate(AudioSessionDelegate* delegate) {
    std::lock_guard g(state().mu);
    state().delegate = delegate;
}

AudioSessionDelegate* AudioSession::delegate() const {
    std::lock_guard g(state().mu);
    return state().delegate;
}

bool AudioSession::isInterrupted() const {
    std::lock_guard g(state().mu);
    return state().interrupted;
}

namespace {
// The delegate as it is when the call runs on the main thread, not when it was posted.
void tellDelegate(std::function<void(AudioSessionDelegate&)> call) {
    fnd::performOnMainThread(
        [call = std::move(call)] {
            // delegate() releases the lock before the call is made, so the delegate's methods may
            // use the session themselves. If it was cleared in the meantime, nothing is called.
            if (auto* d = AudioSession::sharedInstance().delegate()) call(*d);
        },
        false);
}
}  // namespace

void AudioSession::simulateInterruptionBegin() {
    {
        std::lock_guard g(state().mu);
        // A second begin before an end stops here, so players and delegate see one begin per
        // interruption.
        if (state().interrupted) return;
        state().interrupted = true;
    }
    // The lock must be released by now: the mutex is not recursive, and code reached from here
    // that asks the session anything would deadlock.
    AudioQueue::interruptAll();
    AudioPlayer::simulateInterruptionBegin();
    tellDelegate([](AudioSessionDelegate& d) { d.beginInterruption(); });
}

void AudioSession::simulateInterruptionEnd(unsigned flags) {
    {
        std::lock_guard g(state().mu);
        if (!state().interrupted) return;
        state().interrupted = false;
    }
    // Unlike the begin, the end makes no call to AudioQueue.
    AudioPlayer::simulateInterruptionEnd();
    tellDelegate([flags](AudioSessionDelegate& d) { d.endInterruptionWithFlags(flags); });
}

void AudioSession::simulateHardwareSampleRate(double rate) {
    std::lock_guard g(state().mu);
    state().hardwareRate = rate;
}

void AudioSession::notifyInputAvailability(bool available) {
    tellDelegate([available](AudioSessionDelegate& d) { d.inputIsAvailableChanged(available); });
}

}  // namespace dev
