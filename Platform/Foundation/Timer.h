#pragma once
// Timers fire on the run loop they are scheduled on, on the process clock. A repeating timer that
// falls behind fires once and keeps its rhythm (missed firings are skipped, as on the phone).
#include <functional>
#include <memory>
#include <mutex>

#include "Foundation/RunLoop.h"
#include "Foundation/Value.h"

namespace fnd {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // A timer scheduled on the calling thread's run loop.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Callback callback,
                                                 Value userInfo = {});
    // A timer not yet scheduled; add it with RunLoop::addTimer.
    static std::shared_ptr<Timer> timer(double interval, bool repeats, Callback callback, Value userInfo = {});

    // Stops the timer for good and removes it from its run loop. Safe from any thread.
    void invalidate();
    bool isValid() const;
    // Fires now, outside the schedule; a one-shot timer is invalidated by it.
    void fire();

    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const Value& userInfo() const { return userInfo_; }
    // The next firing date on the process clock (null date when invalid or unscheduled).
    Date fireDate() const;

    Timer(double interval, bool repeats, Callback callback, Value userInfo);

private:
    friend class RunLoop;
    void fireFromLoop(double due);

    const double interval_;
    const bool repeats_;
    Callback callback_;
    const Value userInfo_;
    mutable std::mutex mu_;
    bool valid_ = true;
    RunLoop* loop_ = nullptr;  // cleared when the loop goes away
    RunLoop::TaskId entry_ = 0;
    double due_ = 0;
};

}  // namespace fnd
