#pragma once
// The application's background tasks as the system keeps them: begun with an expiry handler,
// open until ended or expired. The simulator shows the open ones and can make the system's time
// run out (expireAll), which calls the handlers on the main run loop as the phone does.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/Value.h"

namespace fnd {

class BackgroundTaskRegistry {
public:
    using TaskId = std::uint64_t;
    // The platform's "no task" identifier; 0 is never given out either.
    static constexpr TaskId kInvalid = ~TaskId(0);

    struct Task {
        TaskId identifier;
        Date began;
    };

    // Whether the device runs applications in the background (YES unless set otherwise).
    static bool isMultitaskingSupported();
    static void setMultitaskingSupported(bool supported);

    // The system refuses new tasks (answers kInvalid), as it does once the application's background
    // time is used up.
    static bool refusesNewTasks();
    static void setRefusesNewTasks(bool refuses);

    // Safe from any thread. kInvalid while new tasks are refused.
    static TaskId begin(std::function<void()> expirationHandler);
    // Ends an open task; false (and nothing happens) for 0, kInvalid or a task no longer open.
    static bool end(TaskId identifier);
    static bool isOpen(TaskId identifier);
    static std::vector<Task> openTasks();
    // How many tasks were ended, by end() or by expiry, since the last reset.
    static std::size_t endedCount();

    // The system's background time is up: every open task's expiry handler is posted to the main
    // run loop (where it is expected to end its task); a task still open after its handler ran is
    // ended by the system.
    static void expireAll();

    static void reset();
};

}  // namespace fnd
