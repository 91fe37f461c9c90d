#include "Foundation/DispatchQueue.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/OutsideWait.h"
#include "Foundation/RunLoop.h"
#include "Foundation/RunLoopRegistry.h"
#include "Foundation/Thread.h"
#include "Foundation/WorkPool.h"

namespace fnd {

// ---- pool and outstanding work ----

namespace detail {
namespace {
thread_local int t_held = 0;

// Counts what the calling thread's work holds while it runs.
struct Holding {
    int n;
    explicit Holding(int count) : n(count) { t_held += n; }
    ~Holding() { t_held -= n; }
};

struct Activity {
    std::mutex mu;
    std::condition_variable cv;
    int count = 0;
};
struct Pool;
// Made at first use and never deleted: workers may outlive static destruction.
Activity* g_activity = nullptr;
Pool* g_pool = nullptr;
void makePoolAndCount();
Activity& activity() {
    makePoolAndCount();
    return *g_activity;
}

struct Pool {
    static constexpr int kMaxThreads = 64;
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::function<void()>> jobs;
    int threads = 0;
    int idle = 0;

    void worker() {
        std::unique_lock lk(mu);
        for (;;) {
            ++idle;
            bool got = cv.wait_for(lk, std::chrono::seconds(30), [&] { return !jobs.empty(); });
            --idle;
            if (!got) {
                --threads;
                return;
            }
            auto job = std::move(jobs.front());
            jobs.pop_front();
            lk.unlock();
            {
                Holding held(1);
                job();
                job = nullptr;
            }
            activityEnd();
            lk.lock();
        }
    }
};
// A forked child has only the thread that forked: the parent's workers (and the locks they held,
// the jobs they were to run, the work they counted) are not in it, so the child starts a pool and a
// count of its own.
void startAfresh() {
    g_activity = new Activity;
    g_pool = new Pool;
}
void makePoolAndCount() {
    static std::once_flag once;
    std::call_once(once, [] {
        startAfresh();
        ::pthread_atfork(nullptr, nullptr, startAfresh);
    });
}
Pool& pool() {
    makePoolAndCount();
    return *g_pool;
}
}  // namespace

void activityBegin() {
    std::lock_guard g(activity().mu);
    ++activity().count;
}

void activityEnd() {
    Activity& a = activity();
    {
        std::lock_guard g(a.mu);
        --a.count;
    }
    a.cv.notify_all();
}

int outstandingActivity() {
    std::lock_guard g(activity().mu);
    return activity().count;
}

int heldActivity() { return t_held; }

bool waitForNoActivity(double seconds) {
    Activity& a = activity();
    std::unique_lock lk(a.mu);
    return a.cv.wait_for(lk, std::chrono::duration<double>(seconds), [&] { return a.count == 0; });
}

void submitWork(std::function<void()> job) {
    activityBegin();
    Pool& p = pool();
    bool spawn = false;
    {
        std::lock_guard g(p.mu);
        p.jobs.push_back(std::move(job));
        if (p.idle == 0 && p.threads < Pool::kMaxThreads) {
            ++p.threads;
            spawn = true;
        }
    }
    if (spawn) std::thread([&p] { p.worker(); }).detach();
    p.cv.notify_one();
}

}  // namespace detail

// ---- queues ----

namespace {
thread_local DispatchQueue* t_current = nullptr;

struct CurrentScope {
    DispatchQueue* saved;
    explicit CurrentScope(DispatchQueue* q) : saved(t_current) { t_current = q; }
    ~CurrentScope() { t_current = saved; }
};

// The run loop that holds delayed blocks of background queues until they are due.
RunLoop& timerLoop() {
    static RunLoop* loop = [] {
        std::promise<RunLoop*> ready;
        auto f = ready.get_future();
        std::thread([&ready] {
            RunLoop& l = RunLoop::current();
            ready.set_value(&l);
            for (;;) l.run();
        }).detach();
        RunLoop* l = f.get();
        // The clock only steps loops that are running; make sure this one is before using it.
        while (!l->isRunning()) std::this_thread::yield();
        return l;
    }();
    return *loop;
}
}  // namespace

struct DispatchQueue::State {
    std::mutex mu;
    std::deque<Block> pending;
    bool scheduled = false;
};

DispatchQueue::DispatchQueue(std::string label, Kind kind)
    : label_(std::move(label)), kind_(kind), s_(std::make_unique<State>()) {}
DispatchQueue::~DispatchQueue() = default;

DispatchQueueRef DispatchQueue::main() {
    static DispatchQueueRef q = std::make_shared<DispatchQueue>("com.apple.main-thread", Kind::Main);
    return q;
}

DispatchQueueRef DispatchQueue::global(Priority priority) {
    static DispatchQueueRef qs[4] = {
        std::make_shared<DispatchQueue>("com.apple.root.high-priority", Kind::Concurrent),
        std::make_shared<DispatchQueue>("com.apple.root.default-priority", Kind::Concurrent),
        std::make_shared<DispatchQueue>("com.apple.root.low-priority", Kind::Concurrent),
        std::make_shared<DispatchQueue>("com.apple.root.background-priority", Kind::Concurrent),
    };
    return qs[static_cast<int>(priority)];
}

namespace {
// Every serial queue made with create(), for settleSerialQueues.
struct SerialQueues {
    std::mutex mu;
    std::vector<std::weak_ptr<DispatchQueue>> queues;
};
SerialQueues& serialQueues() {
    static SerialQueues* q = new SerialQueues;
    return *q;
}
}  // namespace

DispatchQueueRef DispatchQueue::create(std::string label, bool concurrent) {
    auto q = std::make_shared<DispatchQueue>(std::move(label), concurrent ? Kind::Concurrent : Kind::Serial);
    if (!concurrent) {
        SerialQueues& all = serialQueues();
        std::lock_guard g(all.mu);
        std::erase_if(all.queues, [](const std::weak_ptr<DispatchQueue>& w) { return w.expired(); });
        all.queues.push_back(q);
    }
    return q;
}

DispatchQueueRef DispatchQueue::current() {
    if (t_current) return t_current->shared_from_this();
    if (RunLoop::isMainThread()) return main();
    return nullptr;
}

void DispatchQueue::async(Block block) {
    if (!block) return;
    switch (kind_) {
    case Kind::Main:
        RunLoop::main().post([block = std::move(block)] {
            CurrentScope scope(DispatchQueue::main().get());
            block();
        });
        return;
    case Kind::Concurrent:
        detail::submitWork([self = shared_from_this(), block = std::move(block)] {
            CurrentScope scope(self.get());
            block();
        });
        return;
    case Kind::Serial: {
        bool start = false;
        {
            std::lock_guard g(s_->mu);
            s_->pending.push_back(std::move(block));
            if (!s_->scheduled) s_->scheduled = start = true;
        }
        if (!start) return;
        detail::submitWork([self = shared_from_this()] {
            CurrentScope scope(self.get());
            for (;;) {
                Block next;
                {
                    std::lock_guard g(self->s_->mu);
                    if (self->s_->pending.empty()) {
                        self->s_->scheduled = false;
                        return;
                    }
                    next = std::move(self->s_->pending.front());
                    self->s_->pending.pop_front();
                }
                next();
            }
        });
        return;
    }
    }
}

void DispatchQueue::sync(Block block) {
    if (!block) return;
    if (kind_ == Kind::Main) {
        performOnMainThread([block = std::move(block)] {
            CurrentScope scope(DispatchQueue::main().get());
            block();
        }, true);
        return;
    }
    if (kind_ == Kind::Concurrent || t_current == this) {
        CurrentScope scope(this);
        block();
        return;
    }
    std::promise<void> done;
    auto f = done.get_future();
    async([&block, &done] {
        block();
        done.set_value();
    });
    f.wait();
}

void DispatchQueue::after(double seconds, Block block) {
    if (!block) return;
    if (kind_ == Kind::Main) {
        RunLoop::main().postAfter(seconds, [block = std::move(block)] {
            CurrentScope scope(DispatchQueue::main().get());
            block();
        });
        return;
    }
    timerLoop().postAfter(seconds, [self = shared_from_this(), block = std::move(block)]() mutable {
        self->async(std::move(block));
    });
}

bool DispatchQueue::drain(double timeoutSeconds) {
    if (!RunLoop::isMainThread()) return detail::waitForNoActivity(timeoutSeconds);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        RunLoop::main().runUntilIdle();
        // A wait on a peer that the virtual clock has stopped waiting for ends only as time moves.
        if (detail::outstandingActivity() - detail::parkedActivity() <= 0) {
            auto next = RunLoop::main().nextDue();
            if (!next || *next > Clock::monotonic()) return true;
            continue;
        }
        if (std::chrono::steady_clock::now() >= limit) return false;
        detail::waitForNoActivity(0.001);
    }
}

bool DispatchQueue::serialQueuesBusy() {
    SerialQueues& all = serialQueues();
    std::lock_guard g(all.mu);
    for (const auto& w : all.queues) {
        auto q = w.lock();
        if (!q) continue;
        std::lock_guard qg(q->s_->mu);
        if (q->s_->scheduled) return true;
    }
    return false;
}

namespace detail {
bool serialQueuesIdle() {
    SerialQueues& all = serialQueues();
    std::lock_guard g(all.mu);
    for (const auto& w : all.queues) {
        auto q = w.lock();
        if (!q) continue;
        bool scheduled;
        {
            std::lock_guard qg(q->s_->mu);
            scheduled = q->s_->scheduled;
        }
        // A queue inside a wait on a peer the clock has stopped waiting for counts as idle: what
        // it does next waits for time to move.
        if (scheduled && !queueParked(q.get())) return false;
    }
    return true;
}
}  // namespace detail

bool DispatchQueue::settleSerialQueues(double timeoutSeconds) {
    auto busy = [] { return serialQueuesBusy(); };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        RunLoop::main().runUntilIdle();
        if (!busy()) {
            RunLoop::main().runUntilIdle();
            if (!busy()) return true;
            continue;
        }
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// ---- threads ----

void Thread::detachNewThread(std::function<void()> body) {
    if (!body) return;
    detail::activityBegin();
    std::thread([body = std::move(body)]() mutable {
        {
            detail::Holding held(1);
            body();
            body = nullptr;  // what the body holds goes before the work counts as done
        }
        detail::activityEnd();
    }).detach();
}

bool Thread::isMainThread() { return RunLoop::isMainThread(); }

void Thread::sleepForTimeInterval(double seconds) { Clock::sleep(seconds); }

// ---- operation queues ----

struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
    std::mutex mu;
    std::condition_variable cv;
    struct Waiting {
        Operation op;
        OperationId id;
    };
    std::deque<Waiting> waiting;
    int running = 0;
    int max = kDefaultMaxConcurrentOperationCount;
    bool onMain = false;

    int limit() const { return max > 0 ? max : 8; }

    void pump() {
        std::vector<Operation> start;
        {
            std::lock_guard g(mu);
            while (!waiting.empty() && running < limit()) {
                start.push_back(std::move(waiting.front().op));
                waiting.pop_front();
                ++running;
            }
        }
        for (auto& op : start) {
            auto job = [self = shared_from_this(), op = std::move(op)] {
                {
                    detail::Holding held(self->onMain ? 0 : 1);  // the pool's count is held already
                    op();
                }
                {
                    std::lock_guard g(self->mu);
                    --self->running;
                }
                self->cv.notify_all();
                detail::activityEnd();
                self->pump();
            };
            if (onMain)
                RunLoop::main().post(std::move(job));
            else
                detail::submitWork(std::move(job));
        }
    }
};

OperationQueue::OperationQueue(std::string name) : name_(std::move(name)), s_(std::make_shared<State>()) {}
OperationQueue::OperationQueue(MainTag) : name_("NSOperationQueue Main Queue"), s_(std::make_shared<State>()) {
    s_->onMain = true;
    s_->max = 1;
}
OperationQueue::~OperationQueue() = default;

std::shared_ptr<OperationQueue> OperationQueue::mainQueue() {
    static std::shared_ptr<OperationQueue> q(new OperationQueue(MainTag{}));
    return q;
}

void OperationQueue::addOperation(Operation op) { addOperation(std::move(op), 0); }

void OperationQueue::addOperation(Operation op, OperationId id) {
    if (!op) return;
    detail::activityBegin();
    {
        std::lock_guard g(s_->mu);
        s_->waiting.push_back({std::move(op), id});
    }
    s_->pump();
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard g(s_->mu);
        if (!s_->onMain) s_->max = count;
    }
    s_->pump();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard g(s_->mu);
    return s_->max;
}

void OperationQueue::cancelAllOperations() {
    cancelOperations([](OperationId) { return true; });
}

std::size_t OperationQueue::cancelOperations(const std::function<bool(OperationId)>& which) {
    // The dropped blocks are destroyed outside the lock: what they captured may be anything.
    std::deque<State::Waiting> dropped;
    {
        std::lock_guard g(s_->mu);
        auto keep = std::stable_partition(s_->waiting.begin(), s_->waiting.end(),
                                          [&](const State::Waiting& w) { return !which(w.id); });
        std::move(keep, s_->waiting.end(), std::back_inserter(dropped));
        s_->waiting.erase(keep, s_->waiting.end());
    }
    for (std::size_t i = 0; i < dropped.size(); ++i) detail::activityEnd();
    s_->cv.notify_all();
    return dropped.size();
}

std::vector<OperationQueue::OperationId> OperationQueue::waitingOperationIds() const {
    std::lock_guard g(s_->mu);
    std::vector<OperationId> ids;
    for (const auto& w : s_->waiting) ids.push_back(w.id);
    return ids;
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    if (s_->onMain && RunLoop::isMainThread()) {
        while (operationCount() > 0) RunLoop::main().runUntil([this] { return operationCount() == 0; }, 1.0);
        return;
    }
    std::unique_lock lk(s_->mu);
    s_->cv.wait(lk, [&] { return s_->waiting.empty() && s_->running == 0; });
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard g(s_->mu);
    return s_->waiting.size() + std::size_t(s_->running);
}

}  // namespace fnd
