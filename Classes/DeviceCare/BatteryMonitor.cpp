/*
 * Polls the status bar's battery percentage and passes changed readings to one delegate. Enabling
 * registers for app activation, takes a first reading and starts a detached thread whose timer
 * only posts to the main run loop; both the tick and the activation go through currentQuantity
 * into setLevel. lock_ guards the flag, level, delegate, timer and loop pointer, and is released
 * before calls that lead out of the class, as it is not recursive.
 */
#include "DeviceCare/BatteryMonitor.h"

#include <future>
#include <thread>

#include "Device/StatusBar.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "UI/Application.h"

std::shared_ptr<BatteryMonitor> BatteryMonitor::sharedBatteryMonitor() {
    static auto* shared = new fnd::PerSandbox<BatteryMonitor>;
    // The constructor is private, so std::make_shared could not reach it; hence the plain new.
    return shared->share([] { return std::shared_ptr<BatteryMonitor>(new BatteryMonitor); });
}

bool BatteryMonitor::isBatteryMonitoringEnabled() { return sharedBatteryMonitor()->isEnabled(); }

void BatteryMonitor::setBatteryMonitoringEnabled(bool enabled, BatteryMonitorDelegate* delegate) {
    sharedBatteryMonitor()->setEnabled(enabled, delegate);
}

float BatteryMonitor::currentQuantity() {
    if (!isBatteryMonitoringEnabled()) return -1.0f;
    const auto item = dev::StatusBar::shared().items().battery;
    return item ? float(item->capacity) / 100.0f : -1.0f;
}

BatteryMonitor::~BatteryMonitor() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    stopPollingThread();
}

bool BatteryMonitor::isEnabled() const {
    std::lock_guard g(lock_);
    return enabled_;
}

BatteryMonitorDelegate* BatteryMonitor::delegate() const {
    std::lock_guard g(lock_);
    return delegate_;
}

float BatteryMonitor::level() const {
    std::lock_guard g(lock_);
    return level_;
}

void BatteryMonitor::setEnabled(bool enabled, BatteryMonitorDelegate* delegate) {
    {
        std::lock_guard g(lock_);
        // The flag alone decides: enabling again with another delegate keeps the first one.
        if (enabled_ == enabled) return;
        enabled_ = enabled;
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    if (enabled) {
        center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                              [weak = weak_from_this()](const fnd::Notification&) {
                                  if (auto self = weak.lock()) self->onApplicationDidBecomeActive();
                              });
        {
            std::lock_guard g(lock_);
            delegate_ = delegate;
        }
        // enabled_ has to be true by now, as currentQuantity gives -1 for a disabled monitor.
        setLevel(currentQuantity());
        startPollingThread();
    } else {
        // The delegate goes before the reset, so -1 reaches nobody. A tick still queued on the
        // main loop then reads -1, equal to level_, and ends in setLevel.
        stopPollingThread();
        {
            std::lock_guard g(lock_);
            delegate_ = nullptr;
        }
        setLevel(-1.0f);
        center.removeObserversFor(this);
    }
}

void BatteryMonitor::setLevel(float level) {
    BatteryMonitorDelegate* told = nullptr;
    {
        std::lock_guard g(lock_);
        // Exact comparison works here because equal percentages divide to the same float.
        if (level == level_) return;
        level_ = level;
        told = delegate_;
    }
    // Told after the lock is released: a delegate that asks for level() would otherwise deadlock.
    if (told) told->monitorDidChangeLevel(*this, level);
}

void BatteryMonitor::onMonitoringTimer() { setLevel(currentQuantity()); }

void BatteryMonitor::onApplicationDidBecomeActive() { setLevel(currentQuantity()); }

void BatteryMonitor::postBatterLevelDidChangeNotification(float level) {
    fnd::NotificationCenter::defaultCenter().post("BatteryLevelDidChangeNotification", this,
                                                  fnd::Value(fnd::Dictionary{{"BatteryLevelKey", double(level)}}));
}

// The thread holds nothing but its run loop and the timer: each tick hands the reading to the main
// thread, where the status bar lives and the delegate is told.
void BatteryMonitor::startPollingThread() {
    auto timer = fnd::Timer::timer(kInterval, true, [weak = weak_from_this()](fnd::Timer&) {
        fnd::RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->onMonitoringTimer();
        });
    });
    auto started = std::make_shared<std::promise<fnd::RunLoop*>>();
    auto loopOfThread = started->get_future();
    std::thread([timer, started] {
        fnd::RunLoop& loop = fnd::RunLoop::current();
        loop.addTimer(timer);
        started->set_value(&loop);
        loop.run();
    }).detach();
    // Blocks until the thread has added the timer and handed over its loop, so pollingLoop_ is
    // never stored half set up.
    fnd::RunLoop* loop = loopOfThread.get();
    // The virtual clock steps only the loops that run: once this one does, no tick is missed.
    while (!loop->isRunning()) std::this_thread::yield();
    std::lock_guard g(lock_);
    monitoringTimer_ = std::move(timer);
    pollingLoop_ = loop;
}

void BatteryMonitor::stopPollingThread() {
    std::shared_ptr<fnd::Timer> timer;
    fnd::RunLoop* loop = nullptr;
    {
        // Both members are emptied under the lock, so a second call, such as the destructor's
        // after disabling, finds nothing to stop.
        std::lock_guard g(lock_);
        timer = std::move(monitoringTimer_);
        loop = std::exchange(pollingLoop_, nullptr);
    }
    if (timer) timer->invalidate();
    // Its loop ends with its last timer, and the thread with it.
    if (loop) loop->stop();
}
