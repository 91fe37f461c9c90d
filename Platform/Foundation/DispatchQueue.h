#pragma once
// Dispatch queues: the main queue (the main run loop), concurrent global queues and named serial
// queues, all over real threads. Tests wait for background work with DispatchQueue::drain.
#include <functional>
#include <memory>
#include <string>

namespace fnd {

namespace detail {
bool serialQueuesIdle();
}

class DispatchQueue;
using DispatchQueueRef = std::shared_ptr<DispatchQueue>;

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Block = std::function<void()>;
    enum class Priority { High, Default, Low, Background };

    static DispatchQueueRef main();
    static DispatchQueueRef global(Priority priority = Priority::Default);
    // A new serial queue (blocks run one at a time, in order), or a concurrent one.
    static DispatchQueueRef create(std::string label, bool concurrent = false);
    // The queue running the calling code: the main queue on the main thread outside any queue.
    // Null on a thread no queue owns.
    static DispatchQueueRef current();

    void async(Block block);
    // Runs the block and returns when it has run. Called from a block of the same serial queue
    // (which would wait forever) it runs the block at once.
    void sync(Block block);
    // Runs the block on this queue once `seconds` have passed on the process clock.
    void after(double seconds, Block block);

    const std::string& label() const { return label_; }
    bool isMain() const { return kind_ == Kind::Main; }
    bool isSerial() const { return kind_ != Kind::Concurrent; }

    // Test and simulator aid, called on the main thread: runs the main run loop's due tasks while
    // waiting until no queued or running block, operation or detached thread is left anywhere.
    // Work that is only scheduled for later (after, timers) is not waited for. False on timeout.
    static bool drain(double timeoutSeconds = 30);
    // The same for the serial queues made with create() alone: runs the main run loop's due tasks
    // until none of them has a block queued or running (and what they posted to the main queue
    // has run). Global queues, operations and detached threads (network transfers among them) are
    // not waited for. False on timeout.
    static bool settleSerialQueues(double timeoutSeconds = 5);

    enum class Kind { Main, Concurrent, Serial };
    DispatchQueue(std::string label, Kind kind);
    ~DispatchQueue();

    struct State;

private:
    // A serial queue made with create() has a block queued or running.
    static bool serialQueuesBusy();
    friend bool detail::serialQueuesIdle();
    const std::string label_;
    const Kind kind_;
    std::unique_ptr<State> s_;
};

}  // namespace fnd
