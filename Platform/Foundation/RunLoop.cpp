#include "Foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/RunLoopRegistry.h"
#include "Foundation/Timer.h"

namespace fnd {

namespace {
// Static initialisers run on the process's first thread, which is the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
std::atomic<RunLoop::TaskId> g_nextId{1};

struct LoopRegistry {
    std::mutex mu;
    std::vector<RunLoop*> loops;
};
LoopRegistry& loopRegistry() {
    static LoopRegistry* r = new LoopRegistry;  // outlives every thread's loop
    return *r;
}

using SteadyTime = std::chrono::steady_clock::time_point;
// A duration far beyond any wait (about 31 years) that the clock's nanosecond count still holds
// when added to now: a longer one would overflow into the past, and the wait would return at once.
constexpr double kLongestWait = 1e9;
std::chrono::steady_clock::duration steadyDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::clamp(seconds, 0.0, kLongestWait)));
}
SteadyTime toSteady(double monotonicSeconds) {
    const SteadyTime now = std::chrono::steady_clock::now();
    return now + steadyDuration(monotonicSeconds - std::chrono::duration<double>(now.time_since_epoch()).count());
}
}  // namespace

struct RunLoop::Impl {
    struct Item {
        Task fn;
        const void* target = nullptr;
        std::string selector;
        std::shared_ptr<Timer> timer;
        // Posted to run at once, as opposed to a delayed call or a timer: it outlives a clock switch.
        bool immediate = false;
    };
    using Key = std::pair<double, TaskId>;

    mutable std::mutex mu;
    std::condition_variable cv;
    std::map<Key, Item> items;
    std::unordered_map<TaskId, double> dueOf;
    int running = 0;  // depth of run / runFor / runUntil on this loop
    std::atomic<std::uint64_t> ran{0};
    bool busy = false;
    bool stopRequested = false;
    bool isMain = false;

    TaskId add(double due, Item item) {
        TaskId id = g_nextId.fetch_add(1);
        {
            std::lock_guard g(mu);
            items.emplace(Key{due, id}, std::move(item));
            dueOf.emplace(id, due);
        }
        cv.notify_all();
        return id;
    }

    bool remove(TaskId id, Item* out = nullptr) {
        std::lock_guard g(mu);
        auto it = dueOf.find(id);
        if (it == dueOf.end()) return false;
        auto node = items.find(Key{it->second, id});
        if (out) *out = std::move(node->second);
        items.erase(node);
        dueOf.erase(it);
        return true;
    }

    bool hasDueLocked(double now) const { return !items.empty() && items.begin()->first.first <= now; }

    // Waits until a task may be due, the loop is stopped, or the limits pass.
    void wait(std::optional<double> untilMonotonic, std::optional<SteadyTime> realLimit) {
        std::unique_lock lk(mu);
        if (stopRequested || hasDueLocked(Clock::monotonic())) return;
        if (Clock::isVirtual()) {
            // The clock wakes every loop when it moves; the timeout only guards against a lost race.
            auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            if (realLimit && *realLimit < limit) limit = *realLimit;
            cv.wait_until(lk, limit);
            return;
        }
        std::optional<double> wake = untilMonotonic;
        if (!items.empty()) {
            double next = items.begin()->first.first;
            if (!wake || next < *wake) wake = next;
        }
        std::optional<SteadyTime> limit;
        if (wake) limit = toSteady(*wake);
        if (realLimit && (!limit || *realLimit < *limit)) limit = realLimit;
        if (limit)
            cv.wait_until(lk, *limit);
        else
            cv.wait(lk);
    }
};

struct RunLoopAccess {
    static RunLoop::Impl& impl(RunLoop& l) { return *l.d; }
};

RunLoop::RunLoop() : d(std::make_unique<Impl>()) {
    auto& r = loopRegistry();
    std::lock_guard g(r.mu);
    r.loops.push_back(this);
}

RunLoop::~RunLoop() {
    {
        auto& r = loopRegistry();
        std::lock_guard g(r.mu);
        r.loops.erase(std::remove(r.loops.begin(), r.loops.end(), this), r.loops.end());
    }
    removeAll();
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = [] {
        auto* l = new RunLoop;  // lives for the process
        l->d->isMain = true;
        return l;
    }();
    return *loop;
}

RunLoop& RunLoop::current() {
    if (isMainThread()) return main();
    thread_local std::unique_ptr<RunLoop> loop;
    if (!loop) loop.reset(new RunLoop);
    return *loop;
}

bool RunLoop::isMainThread() { return std::this_thread::get_id() == g_mainThread; }

RunLoop::TaskId RunLoop::post(Task task) {
    Impl::Item item{std::move(task)};
    item.immediate = true;
    return d->add(Clock::monotonic(), std::move(item));
}

RunLoop::TaskId RunLoop::postAfter(double delaySeconds, Task task) {
    if (!(delaySeconds > 0)) delaySeconds = 0;
    return d->add(Clock::monotonic() + delaySeconds, Impl::Item{std::move(task)});
}

bool RunLoop::cancel(TaskId id) {
    Impl::Item item;
    if (!d->remove(id, &item)) return false;
    if (item.timer) item.timer->invalidate();
    return true;
}

RunLoop::TaskId RunLoop::performAfter(const void* target, std::string selector, double delaySeconds, Task task) {
    if (!(delaySeconds > 0)) delaySeconds = 0;
    return d->add(Clock::monotonic() + delaySeconds, Impl::Item{std::move(task), target, std::move(selector)});
}

int RunLoop::cancelPerforms(const void* target, std::string_view selector) {
    std::vector<Impl::Item> dropped;  // destroyed outside the lock
    std::lock_guard g(d->mu);
    int n = 0;
    for (auto it = d->items.begin(); it != d->items.end();) {
        const Impl::Item& item = it->second;
        if (item.target == target && target && (selector.empty() || item.selector == selector)) {
            d->dueOf.erase(it->first.second);
            dropped.push_back(std::move(it->second));
            it = d->items.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
    if (!timer) return;
    std::lock_guard g(timer->mu_);
    if (!timer->valid_ || timer->loop_) return;  // already scheduled somewhere
    double interval = std::max(timer->interval_, 0.0001);
    timer->loop_ = this;
    timer->due_ = Clock::monotonic() + interval;
    timer->entry_ = d->add(timer->due_, Impl::Item{{}, nullptr, {}, timer});
}

std::size_t RunLoop::runUntilIdle() {
    std::size_t n = 0;
    for (;;) {
        Impl::Item item;
        double due;
        {
            std::lock_guard g(d->mu);
            if (!d->hasDueLocked(Clock::monotonic())) break;
            auto b = d->items.begin();
            due = b->first.first;
            item = std::move(b->second);
            d->dueOf.erase(b->first.second);
            d->items.erase(b);
            d->busy = true;
        }
        if (item.timer)
            item.timer->fireFromLoop(due);
        else if (item.fn)
            item.fn();
        item = {};
        {
            std::lock_guard g(d->mu);
            d->busy = false;
        }
        d->ran.fetch_add(1, std::memory_order_relaxed);
        ++n;
    }
    return n;
}

namespace {
struct RunningScope {
    RunLoop::Impl& d;
    explicit RunningScope(RunLoop::Impl& impl) : d(impl) {
        std::lock_guard g(d.mu);
        ++d.running;
    }
    ~RunningScope() {
        std::lock_guard g(d.mu);
        if (--d.running == 0) d.stopRequested = false;
    }
};
}  // namespace

namespace {
bool stopRequestedOf(RunLoop::Impl& d) {
    std::lock_guard g(d.mu);
    return d.stopRequested;
}
}  // namespace

void RunLoop::runFor(double seconds) {
    if (d->isMain && Clock::isVirtual()) {
        Clock::advance(seconds);
        return;
    }
    RunningScope scope(*d);
    const double until = Clock::monotonic() + std::max(seconds, 0.0);
    for (;;) {
        runUntilIdle();
        if (stopRequestedOf(*d) || Clock::monotonic() >= until) break;
        d->wait(until, std::nullopt);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    RunningScope scope(*d);
    const auto limit = std::chrono::steady_clock::now() + steadyDuration(timeoutSeconds);
    for (;;) {
        runUntilIdle();
        if (done()) return true;
        if (stopRequestedOf(*d) || std::chrono::steady_clock::now() >= limit) return done();
        // Work finishing on other threads may make `done` true without posting here, so look again soon.
        auto slice = std::min(limit, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        d->wait(std::nullopt, slice);
    }
}

void RunLoop::run() {
    RunningScope scope(*d);
    for (;;) {
        runUntilIdle();
        if (stopRequestedOf(*d)) break;
        d->wait(std::nullopt, std::nullopt);
    }
}

void RunLoop::stop() {
    // Told under the lock: once the loop sees the request its thread may end and take the loop
    // with it, so nothing of it is touched after the lock is given back.
    std::lock_guard g(d->mu);
    if (d->running > 0) d->stopRequested = true;
    d->cv.notify_all();
}

bool RunLoop::isRunning() const {
    std::lock_guard g(d->mu);
    return d->running > 0;
}

std::optional<double> RunLoop::nextDue() const {
    std::lock_guard g(d->mu);
    if (d->items.empty()) return std::nullopt;
    return d->items.begin()->first.first;
}

std::size_t RunLoop::pendingCount() const {
    std::lock_guard g(d->mu);
    return d->items.size();
}

void RunLoop::removeAll() {
    std::map<Impl::Key, Impl::Item> dropped;
    {
        std::lock_guard g(d->mu);
        dropped.swap(d->items);
        d->dueOf.clear();
    }
    for (auto& [key, item] : dropped)
        if (item.timer) item.timer->invalidate();
}

namespace {
// What a clock switch does to one loop: timers and delayed calls go (their due times belong to the
// old clock); tasks posted to run at once stay, in their order, due at once on the new clock, so
// that whoever waits for them (performOnMainThread) is still answered.
// The items taken out go to `dropped`, to be invalidated and destroyed once no loop's lock is held.
void takeTimed(RunLoop::Impl& d, std::vector<RunLoop::Impl::Item>& dropped) {
    std::lock_guard g(d.mu);
    const double now = Clock::monotonic();
    std::map<RunLoop::Impl::Key, RunLoop::Impl::Item> kept;
    for (auto& [key, item] : d.items) {
        if (item.immediate) {
            d.dueOf[key.second] = now;
            kept.emplace(RunLoop::Impl::Key{now, key.second}, std::move(item));
        } else {
            d.dueOf.erase(key.second);
            dropped.push_back(std::move(item));
        }
    }
    d.items.swap(kept);
}
}  // namespace

void performOnMainThread(RunLoop::Task task, bool waitUntilDone) {
    if (!task) return;
    if (!waitUntilDone) {
        RunLoop::main().post(std::move(task));
        return;
    }
    if (RunLoop::isMainThread()) {
        task();
        return;
    }
    struct Done {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
    };
    auto state = std::make_shared<Done>();
    RunLoop::main().post([task = std::move(task), state] {
        task();
        {
            std::lock_guard g(state->mu);
            state->done = true;
        }
        state->cv.notify_all();
    });
    std::unique_lock lk(state->mu);
    state->cv.wait(lk, [&] { return state->done; });
}

// ---- what the clock sees of the loops ----

namespace detail {

std::uint64_t mainLoopTasksRun() { return RunLoopAccess::impl(RunLoop::main()).ran.load(std::memory_order_relaxed); }

std::optional<double> earliestDueAfter(double after) {
    auto& r = loopRegistry();
    std::lock_guard g(r.mu);
    std::optional<double> best;
    for (RunLoop* l : r.loops) {
        RunLoop::Impl& d = RunLoopAccess::impl(*l);
        std::lock_guard lg(d.mu);
        if (!d.isMain && d.running == 0) continue;
        auto it = d.items.upper_bound(RunLoop::Impl::Key{after, ~RunLoop::TaskId(0)});
        if (it != d.items.end() && (!best || it->first.first < *best)) best = it->first.first;
    }
    return best;
}

void wakeAllLoops() {
    auto& r = loopRegistry();
    std::lock_guard g(r.mu);
    for (RunLoop* l : r.loops) {
        RunLoop::Impl& d = RunLoopAccess::impl(*l);
        { std::lock_guard lg(d.mu); }  // a loop between its check and its wait sees the new time
        d.cv.notify_all();
    }
}

bool otherLoopsSettled() {
    const double now = Clock::monotonic();
    auto& r = loopRegistry();
    std::lock_guard g(r.mu);
    for (RunLoop* l : r.loops) {
        RunLoop::Impl& d = RunLoopAccess::impl(*l);
        std::lock_guard lg(d.mu);
        if (d.isMain || d.running == 0) continue;
        if (d.busy || d.hasDueLocked(now)) return false;
    }
    return true;
}

void discardTimedWork() {
    std::vector<RunLoop::Impl::Item> dropped;
    {
        // A worker's loop goes away at its thread's exit, which waits on this lock to leave the
        // registry: only a registered loop is touched.
        auto& r = loopRegistry();
        std::lock_guard g(r.mu);
        for (RunLoop* l : r.loops) takeTimed(RunLoopAccess::impl(*l), dropped);
    }
    // Outside the registry's lock, which a timer's invalidation takes, as may what a task holds.
    for (auto& item : dropped)
        if (item.timer) item.timer->invalidate();
}

}  // namespace detail

void RunLoop::discardDelayedWork() { detail::discardTimedWork(); }

// ---- Timer ----

Timer::Timer(double interval, bool repeats, Callback callback, Value userInfo)
    : interval_(interval), repeats_(repeats), callback_(std::move(callback)), userInfo_(std::move(userInfo)) {}

std::shared_ptr<Timer> Timer::timer(double interval, bool repeats, Callback callback, Value userInfo) {
    return std::make_shared<Timer>(interval, repeats, std::move(callback), std::move(userInfo));
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Callback callback, Value userInfo) {
    auto t = timer(interval, repeats, std::move(callback), std::move(userInfo));
    RunLoop::current().addTimer(t);
    return t;
}

void Timer::invalidate() {
    RunLoop* loop;
    RunLoop::TaskId entry;
    {
        std::lock_guard g(mu_);
        valid_ = false;
        loop = loop_;
        entry = entry_;
        loop_ = nullptr;
    }
    if (!loop) return;
    // The loop may be going away with its thread; only touch it while it is registered.
    auto& r = loopRegistry();
    std::lock_guard g(r.mu);
    if (std::find(r.loops.begin(), r.loops.end(), loop) != r.loops.end()) loop->d->remove(entry);
}

bool Timer::isValid() const {
    std::lock_guard g(mu_);
    return valid_;
}

Date Timer::fireDate() const {
    std::lock_guard g(mu_);
    if (!valid_ || !loop_) return Date{};
    return Clock::now().adding(due_ - Clock::monotonic());
}

void Timer::fire() {
    if (!isValid()) return;
    if (callback_) callback_(*this);
    if (!repeats_) invalidate();
}

void Timer::fireFromLoop(double due) {
    if (!isValid()) return;
    if (callback_) callback_(*this);
    std::lock_guard g(mu_);
    if (!valid_ || !loop_) return;
    if (!repeats_) {
        valid_ = false;
        loop_ = nullptr;
        return;
    }
    const double interval = std::max(interval_, 0.0001);
    double next = due + interval;
    const double now = Clock::monotonic();
    if (next <= now) next += interval * (std::floor((now - next) / interval) + 1);  // skip missed firings
    due_ = next;
    entry_ = loop_->d->add(next, RunLoop::Impl::Item{{}, nullptr, {}, shared_from_this()});
}

}  // namespace fnd
