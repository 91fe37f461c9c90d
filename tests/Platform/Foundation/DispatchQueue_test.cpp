#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Thread.h"
#include "Foundation/Timer.h"

using namespace fnd;

namespace {
class DispatchTest : public testing::Test {
protected:
    void SetUp() override { Clock::useVirtual(Date{400000000.0}); }
    void TearDown() override { EXPECT_TRUE(DispatchQueue::drain(10)); }
};
}  // namespace

TEST_F(DispatchTest, SerialQueueRunsBlocksOneAtATimeInOrder) {
    auto q = DispatchQueue::create("traffic.store");
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<int> overlap{0};
    for (int i = 0; i < 500; ++i)
        q->async([&, i] {
            if (++inside > 1) ++overlap;
            order.push_back(i);
            --inside;
        });
    int last = -1;
    q->sync([&] { last = order.empty() ? -1 : order.back(); });
    EXPECT_EQ(last, 499);
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(order[i], i);
    EXPECT_EQ(overlap, 0);
    EXPECT_EQ(q->label(), "traffic.store");
}

TEST_F(DispatchTest, BackgroundWorkReportsBackOnTheMainQueue) {
    std::atomic<bool> ranInBackground{false};
    bool reportedOnMain = false;
    DispatchQueue::global()->async([&] {
        ranInBackground = !RunLoop::isMainThread();
        DispatchQueue::main()->async([&] { reportedOnMain = RunLoop::isMainThread(); });
    });
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_TRUE(ranInBackground);
    EXPECT_TRUE(reportedOnMain);
}

TEST_F(DispatchTest, CurrentQueueIsTheOneRunningTheBlock) {
    auto q = DispatchQueue::create("migration");
    EXPECT_EQ(DispatchQueue::current(), DispatchQueue::main());
    DispatchQueueRef seen;
    q->sync([&] { seen = DispatchQueue::current(); });
    EXPECT_EQ(seen, q);
    // A sync from inside the same serial queue runs at once instead of waiting for itself.
    bool nested = false;
    q->sync([&] { q->sync([&] { nested = true; }); });
    EXPECT_TRUE(nested);
}

TEST_F(DispatchTest, AfterRunsWhenTheVirtualClockReachesIt) {
    std::atomic<int> bg{0};
    int main = 0;
    DispatchQueue::global()->after(5, [&] { ++bg; });
    DispatchQueue::main()->after(5, [&] { ++main; });
    Clock::advance(4.9);
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_EQ(bg, 0);
    EXPECT_EQ(main, 0);
    Clock::advance(0.1);
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_EQ(bg, 1);
    EXPECT_EQ(main, 1);
}

TEST_F(DispatchTest, SyncOnTheMainQueueFromABackgroundThread) {
    std::atomic<bool> done{false};
    bool onMain = false;
    Thread::detachNewThread([&] {
        DispatchQueue::main()->sync([&] { onMain = RunLoop::isMainThread(); });
        done = true;
    });
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_TRUE(done);
    EXPECT_TRUE(onMain);
}

TEST_F(DispatchTest, OperationQueueKeepsToItsConcurrencyLimit) {
    for (int limit : {1, 2}) {
        OperationQueue q("history.delete");
        q.setMaxConcurrentOperationCount(limit);
        std::atomic<int> inside{0}, peak{0}, ran{0};
        for (int i = 0; i < 40; ++i)
            q.addOperation([&] {
                int now = ++inside;
                int p = peak.load();
                while (now > p && !peak.compare_exchange_weak(p, now)) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --inside;
                ++ran;
            });
        q.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(ran, 40);
        EXPECT_LE(peak, limit);
        EXPECT_EQ(q.operationCount(), 0u);
    }
}

TEST_F(DispatchTest, CancelAllDropsOperationsThatHaveNotStarted) {
    OperationQueue q;
    q.setMaxConcurrentOperationCount(1);
    std::mutex gate;
    gate.lock();
    std::atomic<int> ran{0};
    q.addOperation([&] {
        std::lock_guard g(gate);
        ++ran;
    });
    for (int i = 0; i < 10; ++i) q.addOperation([&] { ran += 100; });
    q.cancelAllOperations();
    gate.unlock();
    q.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 1);
}

// A page loader drops the loads of pages that went out of reach: only waiting operations whose
// id is chosen go; the running one and the others keep their order.
TEST_F(DispatchTest, CancellingByIdDropsOnlyTheChosenWaitingOperations) {
    OperationQueue q;
    q.setMaxConcurrentOperationCount(1);
    std::mutex gate;
    gate.lock();
    std::mutex mu;
    std::vector<int> ran;
    auto record = [&](int id) {
        std::lock_guard g(mu);
        ran.push_back(id);
    };
    q.addOperation([&] {
        std::lock_guard g(gate);
        record(3);
    }, 3);
    for (int id : {1, 4, 2, 5, 0}) q.addOperation([&record, id] { record(id); }, id);
    q.addOperation([&record] { record(-1); });  // no id: 0
    EXPECT_EQ(q.waitingOperationIds(), (std::vector<OperationQueue::OperationId>{1, 4, 2, 5, 0, 0}));
    EXPECT_EQ(q.cancelOperations([](OperationQueue::OperationId id) { return id == 3 || id < 2 || id > 4; }), 4u);
    gate.unlock();
    q.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, (std::vector<int>{3, 4, 2}));
    EXPECT_EQ(q.cancelOperations([](OperationQueue::OperationId) { return true; }), 0u);
}

TEST_F(DispatchTest, MainOperationQueueRunsOnTheMainLoop) {
    bool onMain = false;
    OperationQueue::mainQueue()->addOperation([&] { onMain = RunLoop::isMainThread(); });
    EXPECT_FALSE(onMain);
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_TRUE(onMain);
}

// A serial queue's block reports to the main queue, whose task queues more on the serial queue:
// settling waits for the whole chain, while a detached thread that runs on is not waited for.
TEST_F(DispatchTest, SettlingWaitsForSerialQueuesAndWhatTheyPostButNotForDetachedThreads) {
    auto q = DispatchQueue::create("settle.writer");
    auto release = std::make_shared<std::atomic<bool>>(false);
    Thread::detachNewThread([release] {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::vector<int> steps;
    q->async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DispatchQueue::main()->async([&] {
            steps.push_back(1);
            q->async([&] { DispatchQueue::main()->async([&] { steps.push_back(2); }); });
        });
    });
    EXPECT_TRUE(DispatchQueue::settleSerialQueues(5));
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    *release = true;
}

// On the virtual clock a serial queue's work takes no time: what a timer hands to the queue each
// tick, and what the queue reports back, has happened before the next tick, however slow the
// block is in real time.
TEST_F(DispatchTest, VirtualTimeWaitsForSerialQueueWorkBetweenSteps) {
    auto q = DispatchQueue::create("frames");
    std::vector<double> reportedAt;
    auto timer = Timer::scheduledTimer(0.1, true, [&](Timer&) {
        q->async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            DispatchQueue::main()->async([&] { reportedAt.push_back(Clock::monotonic()); });
        });
    });
    const double start = Clock::monotonic();
    Clock::advance(0.35);
    timer->invalidate();
    ASSERT_EQ(reportedAt.size(), 3u);
    // The virtual clock keeps counting across tests: sums at its size round within a microsecond.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(reportedAt[std::size_t(i)] - start, 0.1 * (i + 1), 1e-6);
}

// A child forked while the parent's workers idle (a kill test's writer) has none of them: its
// background work still runs, and nothing the parent had outstanding is waited for.
TEST_F(DispatchTest, AForkedChildRunsBackgroundWorkOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer ends a child that starts threads after a multi-threaded fork";
#endif
    std::atomic<bool> parentRan{false};
    DispatchQueue::global()->async([&] { parentRan = true; });
    ASSERT_TRUE(DispatchQueue::drain(10));
    ASSERT_TRUE(parentRan);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // its worker waits for more
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::atomic<bool> ran{false};
        DispatchQueue::global()->async([&] { ran = true; });
        const bool drained = DispatchQueue::drain(5);
        ::_exit(drained && ran ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
