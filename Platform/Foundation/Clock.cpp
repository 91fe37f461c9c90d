#include "Foundation/Clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Foundation/NotificationCenter.h"
#include "Foundation/OutsideWait.h"
#include "Foundation/RunLoop.h"
#include "Foundation/RunLoopRegistry.h"
#include "Foundation/WorkPool.h"

namespace fnd {

const char* const SystemClockDidChangeNotification = "NSSystemClockDidChangeNotification";

namespace {
std::atomic<bool> g_virtual{false};
// Virtual: the monotonic time only moves forward (advance), never back, not even on a restart of
// the virtual clock; wall time and time since boot are offsets from it.
std::atomic<double> g_virtualMonotonic{0};
std::atomic<double> g_virtualWallOffset{0};
std::atomic<double> g_virtualBootAt{0};
// Real: what setWallTime added to the system clock, and the machine's time since boot at the
// last resetBoot.
std::atomic<double> g_realWallOffset{0};
std::atomic<double> g_realBootAt{0};

double systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
           Date::kUnixOffset;
}

double machineSinceBoot() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
// Long enough that a busy machine (a loaded CI runner, a sanitizer build) never trips it, short
// enough that a real hang ends the run with its reason.
constexpr double kSettleLimit = 30.0;
std::atomic<double> g_settleLimit{kSettleLimit};
std::atomic<bool> g_waitForWork{false};

// Runs the main loop and lets every other running loop, and every serial queue, catch up with the
// current time. The main loop keeps running meanwhile, because a loop catching up may be waiting
// on the main thread.
void settle() {
    RunLoop& main = RunLoop::main();
    const double limit = g_settleLimit.load();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                               std::chrono::duration<double>(limit));
    for (;;) {
        main.runUntilIdle();
        const bool loopsSettled = detail::otherLoopsSettled() && detail::serialQueuesIdle();
        // Work waiting on a peer that has had its moment to answer waits for time to move.
        const bool workDone = detail::outstandingActivity() - detail::parkedActivity() <= 0;
        if (loopsSettled && (!g_waitForWork.load() || workDone)) {
            auto next = main.nextDue();
            if (!next || *next > Clock::monotonic()) return;
            continue;
        }
        if (loopsSettled && std::chrono::steady_clock::now() > giveUp) return;  // only background work is late
        if (std::chrono::steady_clock::now() > giveUp) {
            // Going on would move time past work that has not run, and whatever a test or script
            // checks next would be wrong in ways far from the cause: stop here and say why.
            std::fprintf(stderr,
                         "fnd::Clock: a run loop or serial queue has been inside one task for %g s while the "
                         "virtual clock waited for it (a task blocked on something that cannot happen under the virtual "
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
void setSettleLimit(double seconds) { g_settleLimit.store(seconds > 0 ? seconds : kSettleLimit); }
}  // namespace detail

Date Clock::now() {
    if (g_virtual.load()) return Date{g_virtualWallOffset.load() + g_virtualMonotonic.load()};
    return Date{systemNow() + g_realWallOffset.load()};
}

double Clock::monotonic() {
    if (g_virtual.load()) return g_virtualMonotonic.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Clock::secondsSinceBoot() {
    if (g_virtual.load()) return g_virtualMonotonic.load() - g_virtualBootAt.load();
    return machineSinceBoot() - g_realBootAt.load();
}

void Clock::resetBoot() {
    if (g_virtual.load())
        g_virtualBootAt.store(g_virtualMonotonic.load());
    else
        g_realBootAt.store(machineSinceBoot());
}

void Clock::setWallTime(Date date) {
    if (g_virtual.load())
        g_virtualWallOffset.store(date.secondsSinceReference - g_virtualMonotonic.load());
    else
        g_realWallOffset.store(date.secondsSinceReference - systemNow());
    NotificationCenter::defaultCenter().post(SystemClockDidChangeNotification);
}

bool Clock::isVirtual() { return g_virtual.load(); }

void Clock::setWaitsForBackgroundWork(bool waits) { g_waitForWork.store(waits); }

void Clock::useVirtual(Date start) {
    const double at = g_virtualMonotonic.load();
    g_virtualWallOffset.store(start.secondsSinceReference - at);
    g_virtualBootAt.store(at);
    g_virtual.store(true);
    detail::discardTimedWork();
    detail::wakeAllLoops();
}

void Clock::useReal() {
    g_realWallOffset.store(0);
    g_realBootAt.store(0);
    g_virtual.store(false);
    detail::discardTimedWork();
    detail::wakeAllLoops();
}

namespace {
constexpr double kDueTolerance = 1e-9;
}  // namespace

void Clock::advance(double seconds) {
    if (!isVirtual()) {
        RunLoop::main().runFor(seconds);
        return;
    }
    if (!(seconds > 0)) seconds = 0;
    const double target = g_virtualMonotonic.load() + seconds;
    for (;;) {
        settle();
        auto next = detail::earliestDueAfter(g_virtualMonotonic.load());
        // A wait on a peer ends at its limit: time stops there so that the wait sees it come.
        if (double limit = 0; detail::earliestWaitLimitAfter(g_virtualMonotonic.load(), limit) && (!next || limit < *next))
            next = limit;
        // Work due a rounding error past the target is due at it: two moves of 0.05 s run what
        // one of 0.1 s would, wherever the clock happens to stand.
        if (!next || *next > target + kDueTolerance) break;
        g_virtualMonotonic.store(*next);
        detail::wakeAllLoops();
    }
    if (g_virtualMonotonic.load() < target) g_virtualMonotonic.store(target);
    detail::wakeAllLoops();
    settle();
}

void Clock::sleep(double seconds) {
    if (isVirtual() || !(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace fnd
