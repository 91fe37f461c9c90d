#pragma once
// A unit of background work for an operation queue (its target's method bound to its one
// argument), tagged with an id that whoever queues it chooses: the full-screen viewer tags each
// page load with the page's index, so the loads of pages that scrolled away are dropped by id.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "Foundation/OperationQueue.h"

class InvocationOperation {
public:
    explicit InvocationOperation(std::function<void()> invocation) : invocation_(std::move(invocation)) {}

    std::int32_t operationId() const { return operationId_; }
    void setOperationId(std::int32_t id) { operationId_ = id; }

    // Queues the work under the operation's id as it is now.
    void addTo(fnd::OperationQueue& queue) const { queue.addOperation(invocation_, operationId_.load()); }

private:
    std::function<void()> invocation_;
    std::atomic<std::int32_t> operationId_{0};
};
