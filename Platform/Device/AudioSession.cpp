#include "Device/AudioSession.h"

#include <mutex>
#include <set>

namespace dev {

struct AudioSession::State {
    mutable std::mutex mu;
    bool active = false;
    bool mix = false;
    std::string category = "AVAudioSessionCategorySoloAmbient";
    std::set<Step> failing;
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

void AudioSession::resetSimulation() {
    std::lock_guard g(state().mu);
    state().failing.clear();
    state().active = false;
    state().mix = false;
    state().category = "AVAudioSessionCategorySoloAmbient";
}

}  // namespace dev
