#pragma once
// Internal: what the clock needs to know of every live run loop. Not for app code.
#include <cstdint>
#include <optional>

namespace fnd::detail {

// Earliest due time later than `after` among the main loop and every loop that is running.
std::optional<double> earliestDueAfter(double after);
// Wakes every run loop so waiting loops look at the clock again.
void wakeAllLoops();
// True when no running loop other than the main one has a task due now or is inside a task.
bool otherLoopsSettled();
// True when no serial queue made with DispatchQueue::create has a block queued or running: on the
// virtual clock their work takes no time, as the main loop's does.
bool serialQueuesIdle();
// Drops every pending timer and delayed call of every loop; tasks posted to run at once stay, due
// at once on the clock now in use.
void discardTimedWork();
// How many tasks, delayed calls and timer firings the main loop has run so far: a watcher learns
// from it whether the loop did anything since it last looked.
std::uint64_t mainLoopTasksRun();
// How long (real seconds) the virtual clock waits for a loop stuck inside one task before it ends
// the process with a report (30 s); tests shorten it.
void setSettleLimit(double seconds);

}  // namespace fnd::detail
