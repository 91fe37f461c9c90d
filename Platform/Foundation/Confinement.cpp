#include "Foundation/Confinement.h"

#include <atomic>
#include <sstream>

#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"

namespace fnd {

namespace {
std::atomic<Confinement::ViolationHandler> g_violationHandler{nullptr};
}

Confinement Confinement::current() {
    Confinement c;
    const DispatchQueueRef q = DispatchQueue::current();
    if (q && q->isSerial() && !q->isMain()) {
        c.kind_ = Kind::Queue;
        c.queue_ = q;
        c.queueLabel_ = q->label();
    } else if (!RunLoop::isMainThread()) {
        c.kind_ = Kind::Thread;
        c.thread_ = std::this_thread::get_id();
    }
    return c;
}

Confinement Confinement::mainThread() { return Confinement(); }

bool Confinement::isCurrent() const {
    switch (kind_) {
    case Kind::Main: return RunLoop::isMainThread();
    case Kind::Thread: return std::this_thread::get_id() == thread_;
    case Kind::Queue: {
        const auto running = DispatchQueue::current();
        return running && running == queue_.lock();
    }
    }
    return false;
}

std::string Confinement::description() const {
    switch (kind_) {
    case Kind::Main: return "the main thread";
    case Kind::Queue: return "the queue " + queueLabel_;
    case Kind::Thread: break;
    }
    std::ostringstream out;
    out << "thread " << thread_;
    return out.str();
}

Confinement::ViolationHandler Confinement::setViolationHandler(ViolationHandler handler) { return g_violationHandler.exchange(handler); }

bool Confinement::isChecking() { return g_violationHandler.load(std::memory_order_relaxed) != nullptr; }

void Confinement::reportViolation(const std::string& report) {
    if (ViolationHandler h = g_violationHandler.load()) h(report);
}

}  // namespace fnd
