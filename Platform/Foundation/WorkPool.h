#pragma once
// Internal: the thread pool under the dispatch queues and operation queues, and the count of
// outstanding background work that DispatchQueue::drain waits for. Not for app code.
#include <functional>

namespace fnd {
class DispatchQueue;
}

namespace fnd::detail {

// Runs `job` on a pool thread. The job counts as outstanding until it returns.
void submitWork(std::function<void()> job);
// Marks other background work (a queued block, a detached thread) as outstanding, and done.
void activityBegin();
void activityEnd();
// Waits up to `seconds` of real time for the outstanding count to reach 0; true when it did.
bool waitForNoActivity(double seconds);
int outstandingActivity();
// How many of the outstanding counts the work running on the calling thread holds (a pool job 1,
// an operation 2, a detached thread 1; 0 on the main thread).
int heldActivity();

}  // namespace fnd::detail
