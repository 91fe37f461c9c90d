#pragma once
// Run loops: one per thread that asks for it, and the main one, which runs all interface work.
// A run loop holds tasks in due order: posted tasks (due at once), delayed calls and timers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

class Timer;

class RunLoop {
public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t;

    // The main run loop (the process's first thread runs it).
    static RunLoop& main();
    // The calling thread's run loop, created on first use; the main one on the main thread.
    static RunLoop& current();
    static bool isMainThread();

    // Thread-safe. Tasks due at the same time run in the order they were added.
    TaskId post(Task task);
    TaskId postAfter(double delaySeconds, Task task);
    // Removes a task that has not started; false when it already ran, was cancelled or is unknown.
    bool cancel(TaskId id);

    // Delayed calls tied to a target object and a selector name, cancellable by both, or by the
    // target alone (empty selector). Returns how many pending calls were cancelled.
    TaskId performAfter(const void* target, std::string selector, double delaySeconds, Task task);
    int cancelPerforms(const void* target, std::string_view selector = {});

    // Schedules a timer on this run loop; the loop keeps it until it is invalidated.
    void addTimer(const std::shared_ptr<Timer>& timer);

    // Runs every task due now, including tasks those tasks add when they are due too; returns how
    // many ran. Does not wait and does not move the clock.
    std::size_t runUntilIdle();
    // Runs for `seconds`: on the real clock by waiting for work; on the virtual clock the main loop
    // advances the clock, any other loop waits until the virtual time has moved that far.
    void runFor(double seconds);
    // Runs (waiting for work on the real clock, not moving a virtual one) until `done` is true or
    // `timeoutSeconds` of real time have passed. Returns done().
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Runs until stop() is called (from any thread).
    void run();
    void stop();
    // True while some thread is inside run, runFor or runUntil of this loop.
    bool isRunning() const;

    // Due time (clock monotonic seconds) of the earliest pending task, if any.
    std::optional<double> nextDue() const;
    std::size_t pendingCount() const;
    // Drops every pending task and timer (timers are invalidated).
    void removeAll();
    // Drops every delayed call and timer of every run loop; tasks posted to run at once stay. What
    // an app that has ended left scheduled.
    static void discardDelayedWork();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    ~RunLoop();

    struct Impl;

private:
    RunLoop();
    std::unique_ptr<Impl> d;
    friend class Timer;
    friend class Clock;
    friend struct RunLoopAccess;
};

// Runs `task` on the main run loop. Waiting on the main thread runs it at once; waiting elsewhere
// blocks until the main loop has run it.
void performOnMainThread(RunLoop::Task task, bool waitUntilDone);

}  // namespace fnd
