#pragma once
// Operation queues: blocks run on background threads, at most a given number at a time, in the
// order added; operations not started yet can be cancelled together, or chosen by the id their
// adder gave them (a page loader drops the loads of pages that scrolled away).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

class OperationQueue {
public:
    using Operation = std::function<void()>;
    // The adder's tag of an operation; operations added without one carry 0.
    using OperationId = std::int64_t;
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(std::string name = {});
    ~OperationQueue();  // operations already added still run
    // The queue whose operations run on the main run loop.
    static std::shared_ptr<OperationQueue> mainQueue();

    void addOperation(Operation op);
    void addOperation(Operation op, OperationId id);
    // -1 lets the system choose (a handful of threads); 1 makes the queue serial.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Operations that have not started are dropped; running ones finish.
    void cancelAllOperations();
    // Drops the operations that have not started and whose id `which` chooses; answers how many.
    std::size_t cancelOperations(const std::function<bool(OperationId)>& which);
    // The ids of the operations that have not started, in the order they will start.
    std::vector<OperationId> waitingOperationIds() const;
    // Blocks until every added operation has finished (do not call from one of its operations).
    void waitUntilAllOperationsAreFinished();
    std::size_t operationCount() const;  // waiting and running
    const std::string& name() const { return name_; }

    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    struct State;

private:
    struct MainTag {};
    OperationQueue(MainTag);
    std::string name_;
    std::shared_ptr<State> s_;
};

}  // namespace fnd
