#include "Device/ScreenLock.h"

#include <mutex>

#include "Foundation/Sandbox.h"

namespace dev {

struct ScreenLock::State {
    mutable std::mutex lock;
    bool locked = false;
    bool available = true;
    int unlockRequests = 0;
};

ScreenLock::State& ScreenLock::state() const {
    static State s;
    return s;
}

ScreenLock& ScreenLock::shared() {
    static ScreenLock* screen = [] {
        auto* s = new ScreenLock;
        fnd::Sandbox::addResetHook([s] { s->resetSimulation(); });
        return s;
    }();
    return *screen;
}

bool ScreenLock::available() const {
    std::lock_guard g(state().lock);
    return state().available;
}

bool ScreenLock::isLocked() const {
    std::lock_guard g(state().lock);
    return state().locked;
}

void ScreenLock::requestUnlock() {
    std::lock_guard g(state().lock);
    if (!state().available) return;
    ++state().unlockRequests;
    state().locked = false;
}

void ScreenLock::requestLock() {
    std::lock_guard g(state().lock);
    if (state().available) state().locked = true;
}

void ScreenLock::setLocked(bool locked) {
    std::lock_guard g(state().lock);
    state().locked = locked;
}

void ScreenLock::setAvailable(bool available) {
    std::lock_guard g(state().lock);
    state().available = available;
}

int ScreenLock::unlockRequests() const {
    std::lock_guard g(state().lock);
    return state().unlockRequests;
}

void ScreenLock::resetSimulation() {
    std::lock_guard g(state().lock);
    state().locked = false;
    state().available = true;
    state().unlockRequests = 0;
}

}  // namespace dev
