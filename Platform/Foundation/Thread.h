#pragma once
// Detached threads and thread queries.
#include <functional>

namespace fnd {

class Thread {
public:
    // Starts a detached thread running `body`; DispatchQueue::drain waits for it to finish.
    static void detachNewThread(std::function<void()> body);
    static bool isMainThread();
    // Sleeps on the process clock (returns at once on the virtual clock).
    static void sleepForTimeInterval(double seconds);
};

}  // namespace fnd
