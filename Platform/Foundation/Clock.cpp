#include "Foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "Foundation/RunLoop.h"
#include "Foundation/RunLoopRegistry.h"

namespace fnd {

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<double> g_virtualNow{0};

// Runs the main loop and lets every other running loop catch up with the current time. The main
// loop keeps running meanwhile, because a loop catching up may be waiting on the main thread.
void settle() {
    RunLoop& main = RunLoop::main();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        main.runUntilIdle();
        if (detail::otherLoopsSettled()) {
            auto next = main.nextDue();
            if (!next || *next > Clock::monotonic()) return;
            continue;
        }
        if (std::chrono::steady_clock::now() > giveUp) return;  // a loop stuck in a task
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
}  // namespace

Date Clock::now() {
    if (g_virtual.load()) return Date{g_virtualNow.load()};
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnix(std::chrono::duration<double>(since).count());
}

double Clock::monotonic() {
    if (g_virtual.load()) return g_virtualNow.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Clock::isVirtual() { return g_virtual.load(); }

void Clock::useVirtual(Date start) {
    g_virtualNow.store(start.secondsSinceReference);
    g_virtual.store(true);
    detail::discardAllPending();
    detail::wakeAllLoops();
}

void Clock::useReal() {
    g_virtual.store(false);
    detail::discardAllPending();
    detail::wakeAllLoops();
}

void Clock::advance(double seconds) {
    if (!isVirtual()) {
        RunLoop::main().runFor(seconds);
        return;
    }
    if (!(seconds > 0)) seconds = 0;
    const double target = g_virtualNow.load() + seconds;
    for (;;) {
        settle();
        auto next = detail::earliestDueAfter(g_virtualNow.load());
        if (!next || *next > target) break;
        g_virtualNow.store(*next);
        detail::wakeAllLoops();
    }
    if (g_virtualNow.load() < target) g_virtualNow.store(target);
    detail::wakeAllLoops();
    settle();
}

void Clock::sleep(double seconds) {
    if (isVirtual() || !(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace fnd
