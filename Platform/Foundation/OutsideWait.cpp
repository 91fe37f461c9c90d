#include "Foundation/OutsideWait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "Foundation/WorkPool.h"

namespace fnd {

namespace {
using Steady = std::chrono::steady_clock;

double steadySeconds() { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); }

std::atomic<double> g_grace{OutsideWait::kAnswerGrace};
}  // namespace

struct OutsideWait::Entry {
    double idleLimit = 0, wholeLimit = 0;
    bool virtualTime = false;       // counts virtual time (not on the main thread, virtual clock)
    const void* queue = nullptr;    // the serial queue the wait blocks, if any
    int activity = 0;               // background work its thread holds
    double realStart = 0;           // steady seconds
    std::atomic<double> realProgress{0};  // steady seconds of the last progress
    std::atomic<double> start{0};   // on the clock it counts
    std::atomic<double> lastProgress{0};

    double now() const { return virtualTime ? Clock::monotonic() : steadySeconds(); }
    double limit() const { return std::min(lastProgress.load() + idleLimit, start.load() + wholeLimit); }
    // The clock no longer waits for it: the peer has been quiet for its moment to answer (or has
    // kept the wait busy past any answer's time), and no limit is due yet.
    bool parked() const {
        if (!virtualTime || !Clock::isVirtual() || Clock::monotonic() >= limit()) return false;
        const double now = steadySeconds();
        return now - realProgress.load() >= g_grace.load() || now - realStart >= OutsideWait::kBusyLimit;
    }
};

namespace {
struct Waits {
    std::mutex mu;
    std::vector<OutsideWait::Entry*> entries;
};
Waits& waits() {
    static Waits* w = new Waits;
    return *w;
}
}  // namespace

OutsideWait::OutsideWait(double idleLimit, double wholeLimit) : entry_(new Entry) {
    entry_->idleLimit = idleLimit > 0 ? idleLimit : 1e300;
    entry_->wholeLimit = wholeLimit > 0 ? wholeLimit : 1e300;
    entry_->virtualTime = Clock::isVirtual() && !RunLoop::isMainThread();
    if (auto q = DispatchQueue::current(); q && q->isSerial() && !q->isMain()) entry_->queue = q.get();
    entry_->activity = detail::heldActivity();
    entry_->realStart = steadySeconds();
    entry_->realProgress = entry_->realStart;
    const double now = entry_->now();
    entry_->start = now;
    entry_->lastProgress = now;
    std::lock_guard g(waits().mu);
    waits().entries.push_back(entry_);
}

OutsideWait::~OutsideWait() {
    {
        std::lock_guard g(waits().mu);
        std::erase(waits().entries, entry_);
    }
    delete entry_;
}

void OutsideWait::progress() {
    entry_->lastProgress = entry_->now();
    entry_->realProgress = steadySeconds();
}

OutsideWait::State OutsideWait::state() const {
    const double now = entry_->now();
    if (now >= entry_->start.load() + entry_->wholeLimit) return State::WholeLimit;
    if (now >= entry_->lastProgress.load() + entry_->idleLimit) return State::IdleLimit;
    return State::Waiting;
}

bool OutsideWait::countsVirtualTime() const { return entry_->virtualTime; }

namespace detail {

int parkedActivity() {
    std::lock_guard g(waits().mu);
    int n = 0;
    for (auto* e : waits().entries)
        if (e->parked()) n += e->activity;
    return n;
}

bool queueParked(const void* queue) {
    std::lock_guard g(waits().mu);
    return std::any_of(waits().entries.begin(), waits().entries.end(),
                       [queue](OutsideWait::Entry* e) { return e->queue == queue && e->parked(); });
}

bool earliestWaitLimitAfter(double after, double& limit) {
    std::lock_guard g(waits().mu);
    bool found = false;
    for (auto* e : waits().entries) {
        if (!e->virtualTime) continue;
        const double l = e->limit();
        if (l > after && (!found || l < limit)) {
            limit = l;
            found = true;
        }
    }
    return found;
}

void setAnswerGrace(double seconds) { g_grace.store(seconds > 0 ? seconds : OutsideWait::kAnswerGrace); }

}  // namespace detail

}  // namespace fnd
