#pragma once
// How the traffic engine's pieces talk: the settings the store workers read, the notices they
// send, the operations every traffic engine offers, and what the recorder tells its clients. Traffic type 0 is mobile data and every
// other type Wi-Fi; a calibration's unit 1 is one day and any other the month; a location mark's
// unit 1 is a day and 0 an hour.
#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/Value.h"
#include "NetworkTraffic/TrafficAtLocation.h"

namespace dev {
class Location;
}
namespace store {
class ManagedObject;
}

class IFDataSettingsInterface {
public:
    virtual ~IFDataSettingsInterface() = default;
    virtual int contractDay() = 0;  // the billing day, 1..31
    virtual void setContractDay(int day) = 0;
    virtual std::int64_t contractBytes() = 0;  // the monthly mobile-data quota; 0: none
    virtual void setContractBytes(std::int64_t bytes) = 0;
    virtual double locationTTL() = 0;  // seconds a waiting sample may still take a late location
    virtual void setLocationTTL(double seconds) = 0;
    virtual bool realTimeMonitor() = 0;
    virtual void setRealTimeMonitor(bool on) = 0;
    virtual int locationAccuracyLevel() = 0;
    virtual void setLocationAccuracyLevel(int level) = 0;
    virtual int warningRate() = 0;
    virtual void setWarningRate(int percent) = 0;
};

// What the settings tell their owner, each before or after the change as noted where it is sent.
class IFDataSettingsDelegate {
public:
    virtual ~IFDataSettingsDelegate() = default;
    virtual void onContractDayChanged() = 0;
    virtual void onLocationAccuracyChanged() = 0;
};

class IFDataCalcDelegate {
public:
    virtual ~IFDataCalcDelegate() = default;
    virtual void setNeedsLocation() = 0;
    virtual void onIFDataChanged() = 0;  // after every successful save
    virtual void longTimeNoTrafficRecord() = 0;
    virtual void trafficMayBeLostOnReboot() = 0;
};

// One day's totals as an import gives them (the earlier monitor's takeover).
struct IFDayTotals {
    fnd::Date date;
    std::int64_t wwan = 0, wifi = 0;
};

class IFDataCalcInterface {
public:
    using Row = std::shared_ptr<store::ManagedObject>;
    virtual ~IFDataCalcInterface() = default;
    // `location` may be null.
    virtual void recordTrafficAtCurrentLocation(const dev::Location* location, bool locateLater) = 0;
    virtual void adjustIFData(int type, std::int64_t from, std::int64_t to, int unit) = 0;
    virtual void resetMonthlyJustify() = 0;
    virtual void clearLocationPrivacy() = 0;
    virtual void setLocationFlag(bool flag, fnd::Date date, int unit, int type) = 0;
    virtual void setWWANUsage(std::int64_t wwan, std::int64_t wifi, fnd::Date date) = 0;
    virtual bool save() = 0;
    virtual std::vector<Row> summariesForMonthByContractDay(fnd::Date date) = 0;
    virtual std::vector<Row> summariesForMonth(fnd::Date date) = 0;
    virtual std::vector<Row> summariesForDay(fnd::Date date) = 0;
    virtual std::vector<TrafficAtLocation> locationSummariesForDay(fnd::Date date, int type) = 0;
    virtual std::vector<TrafficAtLocation> locationSummariesForHour(fnd::Date date, int type) = 0;
    virtual std::int64_t trafficUsageOfWifiSinceBoot() = 0;
    virtual std::int64_t trafficUsageThisMonth(int type) = 0;
    virtual std::int64_t trafficUsageToday(int type) = 0;
};

// The recorder's notices, all on the main thread.
class IFDataMgrDelegate {
public:
    virtual ~IFDataMgrDelegate() = default;
    virtual void trafficUsageChanged() = 0;
    // 0: no sample for a long time; 1: traffic may have been lost at a reboot.
    virtual void recommendAdjustingTrafficUsageManually(int reason) = 0;
};

class IFDataMgrLocationServiceDelegate {
public:
    virtual ~IFDataMgrLocationServiceDelegate() = default;
    // 0 a location came in, 1 location services are off, 2 the app is denied location access,
    // 3 real-time monitoring is off in the settings.
    virtual void appLocationServiceStatus(int status) = 0;
};

class IFDataMgrWarningDelegate {
public:
    virtual ~IFDataMgrWarningDelegate() = default;
    // 1 the warning rate is reached, 2 the quota is used up.
    virtual void trafficUsageWarning(int level) = 0;
};
