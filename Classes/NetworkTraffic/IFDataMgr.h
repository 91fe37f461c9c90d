#pragma once
// The one entry to the traffic engine. Every store write runs on the serial queue "coreDataWriter"
// (a sample is queued without waiting, every other write waits); reads run at once on the calling
// thread, which must be the main thread; every notice to a delegate arrives on the main thread.
// It forwards the traffic settings, starts and stops location monitoring, and turns store changes
// into notices for the traffic screens and the warning manager.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Device/LocationManager.h"
#include "Foundation/Value.h"
#include "NetworkTraffic/IFDataInterfaces.h"

namespace fnd {
class DispatchQueue;
}
class IFDataCalc;
class IFDataSettings;
class LocationMonitor;

class IFDataMgr : public IFDataSettingsInterface,
                  public IFDataCalcInterface,
                  public IFDataSettingsDelegate,
                  public IFDataCalcDelegate,
                  public dev::LocationManagerDelegate,
                  public std::enable_shared_from_this<IFDataMgr> {
public:
    // The single recorder, made on the first call (until the sandbox changes).
    static IFDataMgr& sharedObject();
    ~IFDataMgr() override;

    // Delegates are not owned.
    void setDelegate(std::weak_ptr<IFDataMgrDelegate> d) { delegate_ = std::move(d); }
    void setLocationDelegate(std::weak_ptr<IFDataMgrLocationServiceDelegate> d) { locationDelegate_ = std::move(d); }
    void setWarningDelegate(std::weak_ptr<IFDataMgrWarningDelegate> d) { warningDelegate_ = std::move(d); }
    std::shared_ptr<IFDataMgrLocationServiceDelegate> locationDelegate() const { return locationDelegate_.lock(); }
    std::shared_ptr<IFDataMgrWarningDelegate> warningDelegate() const { return warningDelegate_.lock(); }

    // ---- settings, read and written at once ----
    int contractDay() override;
    // A different day first clears this month's calibrations (waiting for the writer).
    void setContractDay(int day) override;
    std::int64_t contractBytes() override;
    void setContractBytes(std::int64_t bytes) override;
    double locationTTL() override;
    void setLocationTTL(double seconds) override;
    bool realTimeMonitor() override;
    void setRealTimeMonitor(bool on) override;
    int locationAccuracyLevel() override;
    // A change restarts monitoring in the new mode.
    void setLocationAccuracyLevel(int level) override;
    int warningRate() override;
    void setWarningRate(int percent) override;

    // ---- writes ----
    // One counter sample, queued without waiting.
    void recordTrafficAtCurrentLocation(const dev::Location* location, bool locateLater) override;
    // The rest wait for the writer; on the main thread the reads that follow see what they wrote.
    void adjustIFData(int type, std::int64_t from, std::int64_t to, int unit) override;
    void resetMonthlyJustify() override;
    void clearLocationPrivacy() override;
    void setLocationFlag(bool flag, fnd::Date date, int unit, int type) override;
    // Imports a day's totals without saving.
    void setWWANUsage(std::int64_t wwan, std::int64_t wifi, fnd::Date date) override;
    // The same for many days in one turn of the writer (the earlier monitor's takeover).
    using DayTotals = IFDayTotals;
    void setWWANUsage(const std::vector<DayTotals>& days);
    bool save() override;

    // ---- reads (main thread) ----
    std::vector<Row> summariesForMonthByContractDay(fnd::Date date) override;
    std::vector<Row> summariesForMonth(fnd::Date date) override;
    std::vector<Row> summariesForDay(fnd::Date date) override;
    // Empty when the day (hour) has no located traffic; its location mark is then cleared.
    std::vector<TrafficAtLocation> locationSummariesForDay(fnd::Date date, int type) override;
    std::vector<TrafficAtLocation> locationSummariesForHour(fnd::Date date, int type) override;
    std::int64_t trafficUsageOfWifiSinceBoot() override;
    std::int64_t trafficUsageThisMonth(int type) override;
    std::int64_t trafficUsageToday(int type) override;

    // 0 nothing (also without a quota), 1 the warning rate of the quota is reached, 2 the quota
    // is used up; mobile data of the billing month.
    int trafficUsageWarning();

    // The billing month's mobile-data figures.
    struct Stat {
        std::int64_t wwanUsedThisMonth = 0;
        std::int64_t wwanLeftThisMonth = 0;  // may be negative
        std::int64_t wwanUsedDaily = 0;
        std::int64_t wwanLeftDaily = 0;  // 0 when nothing is left
        std::int64_t wwanUsedToday = 0;
        fnd::Date estimatedDayWhenRunOut;
    };
    Stat stat();

    // Real-time monitoring: with the setting off, location services off or the app denied, the
    // location delegate hears 3, 1 or 2 and nothing starts.
    void startRealtimeMonitoring();
    void stopRealtimeMonitoring();
    bool isRealtimeMonitoring();
    LocationMonitor& locationMonitor() { return *locationMonitor_; }

    // ---- what the workers, the settings and the location monitor tell it ----
    void setNeedsLocation() override;
    void onIFDataChanged() override;
    void longTimeNoTrafficRecord() override;
    void trafficMayBeLostOnReboot() override;
    void onContractDayChanged() override;
    void onLocationAccuracyChanged() override;
    void didUpdateToLocation(dev::LocationManager& manager, const dev::Location& newLocation,
                             const dev::Location* oldLocation) override;
    void didFailWithError(dev::LocationManager& manager, const dev::LocationError& error) override;

    IFDataMgr(const IFDataMgr&) = delete;
    IFDataMgr& operator=(const IFDataMgr&) = delete;

private:
    IFDataMgr();
    void init();
    // Runs the write on the writer queue and waits; the reader then reads what it wrote.
    template <typename F>
    void write(F&& f);
    void readerSeesSavedState();
    void tellLocationDelegate(int status);

    std::shared_ptr<fnd::DispatchQueue> workingQueue_;
    std::unique_ptr<IFDataSettings> settings_;
    std::unique_ptr<IFDataCalc> dataReader_, dataWriter_;
    std::shared_ptr<LocationMonitor> locationMonitor_;
    std::weak_ptr<IFDataMgrDelegate> delegate_;
    std::weak_ptr<IFDataMgrLocationServiceDelegate> locationDelegate_;
    std::weak_ptr<IFDataMgrWarningDelegate> warningDelegate_;
};
