/*
 * Exercises the run loop, its timers and delayed calls, and calls from other threads to the main
 * one, mostly on a virtual clock. Posted tasks run when the loop is turned, while delayed calls
 * and timers run as Clock::advance() passes their due times, also on the loops of other threads.
 * The main loop and the clock are shared by the whole process, so tests that switch to the real
 * clock switch back. Tests with worker threads first wait until the worker has queued its task or
 * its loop is running, since acting earlier would miss it.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "Foundation/RunLoopRegistry.h"
#include "Foundation/Timer.h"

using namespace fnd;

namespace {
// Setting the virtual clock also drops timers and delayed calls that an earlier test left on the
// loops.
class RunLoopTest : public testing::Test {
protected:
    void SetUp() override { Clock::useVirtual(Date{400000000.0}); }
};
}  // namespace

TEST_F(RunLoopTest, VirtualClockMovesOnlyWhenAdvanced) {
    Date start = Clock::now();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(Clock::now(), start);
    Clock::advance(2.5);
    EXPECT_DOUBLE_EQ(Clock::now().since(start), 2.5);
}

TEST_F(RunLoopTest, TasksRunInDueOrderThenPostingOrder) {
    std::vector<std::string> log;
    auto& loop = RunLoop::main();
    loop.postAfter(2, [&] { log.push_back("2s"); });
    loop.postAfter(1, [&] { log.push_back("1s-a"); });
    loop.post([&] {
        log.push_back("now-a");
        loop.post([&] { log.push_back("now-c (posted by a)"); });
    });
    loop.post([&] { log.push_back("now-b"); });
    loop.postAfter(1, [&] { log.push_back("1s-b"); });

    // The count includes the task posted while the loop was running. It joins the end of the
    // queue, so it comes after "now-b", which was posted before "now-a" ran.
    EXPECT_EQ(loop.runUntilIdle(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"now-a", "now-b", "now-c (posted by a)"}));
    Clock::advance(1);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], "1s-a");
    EXPECT_EQ(log[4], "1s-b");
    Clock::advance(10);
    EXPECT_EQ(log.back(), "2s");
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(RunLoopTest, DelayedCallSeesTheClockAtItsDueTime) {
    Date start = Clock::now();
    double seenAt = -1;
    RunLoop::main().postAfter(3, [&] { seenAt = Clock::now().since(start); });
    // The clock stops at each due time on the way: the call sees 3 s, and only then does the time
    // go on to 10 s.
    Clock::advance(10);
    EXPECT_DOUBLE_EQ(seenAt, 3.0);
    EXPECT_DOUBLE_EQ(Clock::now().since(start), 10.0);
}

TEST_F(RunLoopTest, CancelledDelayedCallsNeverRun) {
    // Each call adds its own power of ten, so the sum tells which ones ran: 1100 is "show" on
    // target plus "hide" on other.
    int ran = 0;
    int target = 0, other = 0;
    auto& loop = RunLoop::main();
    auto id = loop.postAfter(1, [&] { ran += 1; });
    loop.performAfter(&target, "hide", 1, [&] { ran += 10; });
    loop.performAfter(&target, "show", 1, [&] { ran += 100; });
    loop.performAfter(&other, "hide", 1, [&] { ran += 1000; });

    EXPECT_TRUE(loop.cancel(id));
    EXPECT_FALSE(loop.cancel(id));
    // A delayed call is found by target and name together, so neither "show" on this target nor
    // "hide" on the other is touched.
    EXPECT_EQ(loop.cancelPerforms(&target, "hide"), 1);
    Clock::advance(5);
    EXPECT_EQ(ran, 1100);

    loop.performAfter(&target, "hide", 1, [&] { ran = -1; });
    loop.performAfter(&target, "show", 1, [&] { ran = -1; });
    // Without a name, everything pending for the target is cancelled.
    EXPECT_EQ(loop.cancelPerforms(&target), 2);
    Clock::advance(5);
    EXPECT_EQ(ran, 1100);
}

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerIntervalOverAVirtualMinute) {
    int fired = 0;
    std::vector<double> at;
    Date start = Clock::now();
    auto t = Timer::scheduledTimer(1.0, true, [&](Timer&) {
        ++fired;
        at.push_back(Clock::now().since(start));
    });
    EXPECT_DOUBLE_EQ(t->fireDate().since(start), 1.0);
    // The end of the span counts: the firing due at exactly 60 s is included, which makes 60 and
    // not 59.
    Clock::advance(60);
    EXPECT_EQ(fired, 60);
    EXPECT_DOUBLE_EQ(at.front(), 1.0);
    EXPECT_DOUBLE_EQ(at.back(), 60.0);
    EXPECT_TRUE(t->isValid());
    t->invalidate();
    Clock::advance(60);
    EXPECT_EQ(fired, 60);
    EXPECT_FALSE(t->isValid());
}

TEST_F(RunLoopTest, TimerKindsAndUserInfo) {
    struct Case {
        const char* name;
        bool repeats;
        int invalidateAfter;  // firings, 0 = never
        int expected;
    };
    // Five seconds at an interval of 0.5 s give a repeating timer ten firings, the last at exactly
    // 5 s.
    for (const Case& c : {Case{"one-shot", false, 0, 1}, Case{"repeating", true, 0, 10},
                          Case{"stops itself after 3", true, 3, 3}}) {
        int fired = 0;
        std::string seenInfo;
        Value info;
        info.set("key", c.name);
        auto t = Timer::scheduledTimer(0.5, c.repeats, [&](Timer& self) {
            ++fired;
            seenInfo = self.userInfo()["key"].asString();
            // The count is raised before this comparison, so it is at least 1 and an
            // invalidateAfter of 0 never matches.
            if (fired == c.invalidateAfter) self.invalidate();
        }, info);
        Clock::advance(5);
        EXPECT_EQ(fired, c.expected) << c.name;
        EXPECT_EQ(seenInfo, c.name);
        EXPECT_EQ(t->isValid(), c.repeats && c.invalidateAfter == 0) << c.name;
        // The repeating timer is still live here, and its callback refers to locals of this
        // iteration, so it must stop before they go.
        t->invalidate();
    }
}

TEST_F(RunLoopTest, SwitchingTheClockDropsTimersAndDelayedCallsButKeepsPostedTasks) {
    int ran = 0;
    std::vector<int> order;
    auto t = Timer::scheduledTimer(1, true, [&](Timer&) { ++ran; });
    RunLoop::main().postAfter(1, [&] { ++ran; });
    // Even with no delay this is a delayed call and not a posted task, so the switch drops it; the
    // two tasks posted below are all that stays pending.
    RunLoop::main().performAfter(this, "later", 0, [&] { ++ran; });
    RunLoop::main().post([&] { order.push_back(1); });
    RunLoop::main().post([&] { order.push_back(2); });
    Clock::useVirtual(Date{0});  // earlier than the fixture's start: the posted tasks stay due
    EXPECT_EQ(RunLoop::main().pendingCount(), 2u);
    Clock::advance(10);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(t->isValid());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A thread waiting in performOnMainThread is answered whichever way the clock is switched meanwhile.
TEST_F(RunLoopTest, SwitchingTheClockWakesThreadsWaitingForTheMainLoop) {
    struct Case {
        const char* name;
        void (*switchClock)();
    } cases[] = {
        {"virtual to real", [] { Clock::useReal(); }},
        {"real to virtual", [] { Clock::useVirtual(Date{5e8}); }},
        {"virtual restarted earlier", [] { Clock::useVirtual(Date{0}); }},
    };
    for (const auto& c : cases) {
        // This case has to be on the real clock before the worker queues its task, or the switch
        // would be from virtual to virtual.
        if (std::string(c.name) == "real to virtual") Clock::useReal();
        // Held by shared_ptr because a worker that never wakes is detached and may outlive this
        // iteration.
        struct Shared {
            std::atomic<bool> ran{false}, returned{false};
        };
        auto shared = std::make_shared<Shared>();
        std::thread worker([shared] {
            performOnMainThread([shared] { shared->ran = true; }, true);
            shared->returned = true;
        });
        while (RunLoop::main().pendingCount() == 0) std::this_thread::yield();
        // The worker's task is in the queue by now, so the switch happens while the worker waits
        // for its answer.
        c.switchClock();
        bool woke = RunLoop::main().runUntil([&] { return shared->returned.load(); }, 3);
        EXPECT_TRUE(woke) << c.name;
        EXPECT_TRUE(shared->ran) << c.name;
        if (woke)
            worker.join();
        else
            worker.detach();  // blocked for good: the failure is reported, the process ends soon
        Clock::useVirtual(Date{400000000.0});
    }
}

// A loop that never leaves its task stops the virtual clock loudly instead of being passed over.
TEST_F(RunLoopTest, ALoopStuckInATaskEndsTheProcessWithAReport) {
    // EXPECT_DEATH runs the block in a child process, so the lowered settle limit and the stuck
    // thread do not reach other tests. The text at the end is a pattern that the child's error
    // output must match.
    EXPECT_DEATH(
        {
            detail::setSettleLimit(0.2);
            std::atomic<RunLoop*> loop{nullptr};
            std::thread([&] {
                loop = &RunLoop::current();
                // Posted before run(), so the loop enters this task as soon as it starts and stays
                // in it for 30 s, far beyond the settle limit.
                RunLoop::current().post([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
                RunLoop::current().run();
            }).detach();
            while (!loop || !loop.load()->isRunning()) std::this_thread::yield();
            Clock::advance(1);
        },
        "inside one task");
}

TEST_F(RunLoopTest, TimerOnABackgroundThreadsOwnRunLoopFollowsTheVirtualClock) {
    std::atomic<int> fired{0};
    std::atomic<RunLoop*> loop{nullptr};
    std::thread worker([&] {
        // Scheduled before the loop is published, so once the main thread sees the loop running,
        // the timer is on it. The returned pointer is not kept; the timer fires all the same.
        Timer::scheduledTimer(2.0, true, [&](Timer&) { ++fired; });
        loop = &RunLoop::current();
        RunLoop::current().run();
    });
    while (!loop || !loop.load()->isRunning()) std::this_thread::yield();
    // Returns only after the worker's loop has handled what fell due, so the count can be read at
    // once: 60 s at 2 s each are 30 firings.
    Clock::advance(60);
    EXPECT_EQ(fired, 30);
    // The worker is blocked in run(), so join() would wait forever without this. The pointer is
    // good only while that thread lives.
    loop.load()->stop();
    worker.join();
}

TEST_F(RunLoopTest, PerformOnMainThreadWaitsForTheMainLoop) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        performOnMainThread([&] { ranOnMain = RunLoop::isMainThread(); }, true);
        returned = true;
    });
    // The worker stays blocked until the main loop runs its task, so the main thread has to turn
    // the loop here before it can join.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return returned.load(); }, 10));
    worker.join();
    EXPECT_TRUE(ranOnMain);

    bool inline_ = false;
    // On the main thread a waiting call runs in place, since waiting for its own loop would never
    // end. Without waiting, the call is queued even here.
    performOnMainThread([&] { inline_ = true; }, true);
    EXPECT_TRUE(inline_);
    bool later = false;
    performOnMainThread([&] { later = true; }, false);
    EXPECT_FALSE(later);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(later);
}

// Waits far longer than a machine runs (the seconds overflow the clock's nanoseconds past about
// 9.2e9) sleep on the real clock until stopped instead of spinning a core; so does a bounded wait
// for a condition.
TEST_F(RunLoopTest, HugeWaitsOnTheRealClockSleepUntilStopped) {
    Clock::useReal();
    // Counts the processor time of the calling thread only. A sleeping wait uses next to none,
    // while a spinning one uses about as much as the time that passes.
    auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    };
    // 9.3e9 s are 9.3e18 ns, just above the largest signed 64-bit value of about 9.22e18; the
    // others lie far beyond it.
    for (double seconds : {9.3e9, 1e12, 1e300}) {
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            RunLoop::main().stop();
        });
        const double before = cpu();
        RunLoop::main().runFor(seconds);
        const double used = cpu() - before;
        stopper.join();
        // The wait lasts about 0.3 s until the stopper ends it, so a spinning loop would use
        // roughly that much and miss the limit clearly.
        EXPECT_LT(used, 0.1) << seconds << " s: the wait spun";
    }
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RunLoop::main().stop();
    });
    const double before = cpu();
    const auto start = std::chrono::steady_clock::now();
    // The condition never holds, so stop() is what ends this wait, and the result is false.
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 1e300));
    stopper.join();
    // A little under the stopper's 300 ms: a shorter wait means that the huge limit was taken as
    // already over.
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.25)
        << "the wait for a condition gave up at once";
    EXPECT_LT(cpu() - before, 0.15);
    Clock::useVirtual(Date{400000000.0});
}

// A worker's own loop goes away when its thread ends, possibly while the clock switch walks the
// loops: the walk must not reach one already freed (the sanitizers report it, and a plain build may
// crash or drop another loop's work).
TEST_F(RunLoopTest, SwitchingTheClockWhileWorkersEndTouchesNoLoopThatIsGone) {
    std::atomic<bool> stop{false};
    std::thread workers([&] {
        while (!stop) {
            // Each short-lived thread creates its own loop by asking for it, leaves a delayed call
            // on it and ends, so loops keep appearing and going while the main thread discards.
            std::thread([] { RunLoop::current().postAfter(60, [] {}); }).join();
        }
    });
    // Measured on the machine's steady clock, because the virtual one stands still unless
    // advanced.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) RunLoop::discardDelayedWork();
    stop = true;
    workers.join();
    // Goes past the 60 s of every delayed call the workers left, so one that had survived its loop
    // would come due here.
    Clock::advance(120);
    EXPECT_EQ(RunLoop::main().pendingCount(), 0u);
}
