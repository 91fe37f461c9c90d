#pragma once
// Where objects that are not safe to share may be used: on one thread, or on one serial queue,
// whose blocks run one at a time on whichever of the pool's threads is free. Holders of such
// objects check their uses against it; the check is for tests and costs one atomic load while no
// handler is set.
#include <memory>
#include <string>
#include <thread>

namespace fnd {

class DispatchQueue;

class Confinement {
public:
    // The serial queue (made with DispatchQueue::create) whose block runs on the calling thread,
    // else the calling thread itself.
    static Confinement current();
    static Confinement mainThread();

    bool isCurrent() const;
    // "the main thread", "the queue <label>" or "thread <id>", for reports.
    std::string description() const;

    using ViolationHandler = void (*)(const std::string& report);
    // Installs (or, with null, removes) the handler told of each use in the wrong place; answers
    // the one it replaces.
    static ViolationHandler setViolationHandler(ViolationHandler handler);
    static bool isChecking();
    // Tells the handler, if one is set.
    static void reportViolation(const std::string& report);

private:
    enum class Kind { Main, Thread, Queue };
    Kind kind_ = Kind::Main;
    std::thread::id thread_;
    // Not kept alive by its objects: a queue that is gone is no longer current anywhere.
    std::weak_ptr<const DispatchQueue> queue_;
    std::string queueLabel_;
};

}  // namespace fnd
