#include "Foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Foundation/RunLoop.h"
#include "Foundation/RunLoopRegistry.h"

namespace fnd {

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<double> g_virtualNow{0};
std::atomic<double> g_settleLimit{5.0};

// Runs the main loop and lets every other running loop catch up with the current time. The main
// loop keeps running meanwhile, because a loop catching up may be waiting on the main thread.
void settle() {
    RunLoop& main = RunLoop::main();
    const double limit = g_settleLimit.load();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                               std::chrono::duration<double>(limit));
    for (;;) {
        main.runUntilIdle();
        if (detail::otherLoopsSettled()) {
            auto next = main.nextDue();
            if (!next || *next > Clock::monotonic()) return;
            continue;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            // Going on would move time past work that has not run, and whatever a test or script
            // checks next would be wrong in ways far from the cause: stop here and say why.
            std::fprintf(stderr,
                         "fnd::Clock: a run loop has been inside one task for %g s while the virtual clock "
                         "waited for it (a task blocked on something that cannot happen under the virtual "
                         "clock?)\n",
                         limit);
            std::fflush(stderr);
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
}  // namespace

namespace detail {
void setSettleLimit(double seconds) { g_settleLimit.store(seconds > 0 ? seconds : 5.0); }
}  // namespace detail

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
    detail::discardTimedWork();
    detail::wakeAllLoops();
}

void Clock::useReal() {
    g_virtual.store(false);
    detail::discardTimedWork();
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
