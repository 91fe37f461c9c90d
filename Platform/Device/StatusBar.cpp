#include "Device/StatusBar.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Foundation/Sandbox.h"

namespace dev {

struct StatusBar::State {
    mutable std::mutex lock;
    Items items;
    double brightness = 0.5;
};

StatusBar::State& StatusBar::state() const {
    static State s;
    return s;
}

StatusBar& StatusBar::shared() {
    static StatusBar* bar = [] {
        auto* b = new StatusBar;
        fnd::Sandbox::addResetHook([b] { b->resetSimulation(); });
        return b;
    }();
    return *bar;
}

StatusBar::Items StatusBar::items() const {
    std::lock_guard g(state().lock);
    return state().items;
}

void StatusBar::setItems(const Items& items) {
    std::lock_guard g(state().lock);
    state().items = items;
}

double StatusBar::brightness() const {
    std::lock_guard g(state().lock);
    return state().brightness;
}

void StatusBar::setBrightness(double brightness) {
    std::lock_guard g(state().lock);
    state().brightness = std::isnan(brightness) ? 0.0 : std::clamp(brightness, 0.0, 1.0);
}

void StatusBar::resetSimulation() {
    std::lock_guard g(state().lock);
    state().items = Items{};
    state().brightness = 0.5;
}

}  // namespace dev
