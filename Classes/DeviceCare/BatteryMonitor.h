#pragma once
// The battery level poller: the percentage the status bar's battery item shows, read every 10 s on
// a thread of its own and whenever the app becomes active, handed to the main thread and told to
// its one delegate whenever it changes, as a level from 0 to 1 (-1 when there is no reading). It
// gives the charge model a finer level than the system's 0.05 steps. One per sandbox; the charge
// model enables it and is its only delegate.
#include <memory>
#include <mutex>

#include "Foundation/Sandbox.h"

namespace fnd {
class RunLoop;
class Timer;
}  // namespace fnd

class BatteryMonitor;

class BatteryMonitorDelegate {
public:
    virtual ~BatteryMonitorDelegate() = default;
    virtual void monitorDidChangeLevel(BatteryMonitor&, float level) { (void)level; }
};

class BatteryMonitor : public std::enable_shared_from_this<BatteryMonitor> {
public:
    static std::shared_ptr<BatteryMonitor> sharedBatteryMonitor();
    static bool isBatteryMonitoringEnabled();
    static void setBatteryMonitoringEnabled(bool enabled, BatteryMonitorDelegate* delegate);
    // One reading: the status bar's battery percentage / 100; -1 when monitoring is off or the
    // status bar shows no battery.
    static float currentQuantity();

    ~BatteryMonitor();
    BatteryMonitor(const BatteryMonitor&) = delete;
    BatteryMonitor& operator=(const BatteryMonitor&) = delete;

    // Nothing happens when the flag already has that value. Enabling takes a reading at once (the
    // first one reaches the delegate whatever it is) and starts the polling thread; disabling
    // stops it, drops the delegate and forgets the reading (-1, told to no one).
    void setEnabled(bool enabled, BatteryMonitorDelegate* delegate);
    bool isEnabled() const;
    BatteryMonitorDelegate* delegate() const;
    // The last reading: 0 before the first, -1 for none.
    float level() const;
    // Stores a reading that differs from the last and tells the delegate; main thread.
    void setLevel(float level);
    void onMonitoringTimer();
    void onApplicationDidBecomeActive();
    // Posts "BatteryLevelDidChangeNotification" with {"BatteryLevelKey": level}; nothing calls it.
    void postBatterLevelDidChangeNotification(float level);

    // How often the polling thread reads.
    static constexpr double kInterval = 10.0;

private:
    BatteryMonitor() = default;
    void startPollingThread();
    void stopPollingThread();

    mutable std::mutex lock_;
    float level_ = 0;
    BatteryMonitorDelegate* delegate_ = nullptr;
    bool enabled_ = false;
    std::shared_ptr<fnd::Timer> monitoringTimer_;  // lives on the polling thread's run loop
    fnd::RunLoop* pollingLoop_ = nullptr;          // that run loop while the thread runs
};
