#pragma once
// Operation queues: blocks run on background threads, at most a given number at a time, in the
// order added; operations not started yet can be cancelled together.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace fnd {

class OperationQueue {
public:
    using Operation = std::function<void()>;
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(std::string name = {});
    ~OperationQueue();  // operations already added still run
    // The queue whose operations run on the main run loop.
    static std::shared_ptr<OperationQueue> mainQueue();

    void addOperation(Operation op);
    // -1 lets the system choose (a handful of threads); 1 makes the queue serial.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Operations that have not started are dropped; running ones finish.
    void cancelAllOperations();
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
