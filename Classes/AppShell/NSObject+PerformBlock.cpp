#include "AppShell/NSObject+PerformBlock.h"

#include <atomic>
#include <cmath>

#include "Foundation/DispatchQueue.h"

PerformBlockToken performBlock(std::function<void()> block, double delaySeconds) {
    if (!block) return nullptr;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto token = std::make_shared<std::function<void(bool)>>([cancelled, block = std::move(block)](bool cancel) {
        if (cancel)
            cancelled->store(true);
        else if (!cancelled->load())
            block();
    });
    fnd::DispatchQueueRef queue = fnd::DispatchQueue::current();
    if (!queue) queue = fnd::DispatchQueue::main();
    // The delay in whole nanoseconds, as the phone's dispatch time takes it.
    double delay = std::trunc(delaySeconds * 1e9) / 1e9;
    queue->after(delay, [token] { (*token)(false); });
    return token;
}

void cancelBlock(const PerformBlockToken& token) {
    if (token && *token) (*token)(true);
}
