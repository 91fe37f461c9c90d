#pragma once
// The traffic settings, kept in the standard user defaults and read afresh on every call, so a
// value out of range reads as its default and every reader sees the last write.
#include "NetworkTraffic/IFDataInterfaces.h"

namespace ifdata {
inline constexpr const char* kContractDayKey = "IF_SETTING_KEY_CONTRACT_DAY";
inline constexpr const char* kContractBytesKey = "IF_SETTING_KEY_CONTRACT_BYTES";
inline constexpr const char* kLocationTTLKey = "IF_SETTING_KEY_LOCATION_TTL";
inline constexpr const char* kRealtimeMonitorKey = "IF_SETTING_KEY_REALTIME_MONITOR";
inline constexpr const char* kWarningRateKey = "IF_SETTING_KEY_WARNING_RATE";
inline constexpr const char* kLocationAccuracyLevelKey = "IF_SETTING_KEY_LOCATION_ACCURACY_LEVEL";
}  // namespace ifdata

class IFDataSettings : public IFDataSettingsInterface {
public:
    IFDataSettingsDelegate* delegate() const { return delegate_; }
    void setDelegate(IFDataSettingsDelegate* d) { delegate_ = d; }  // not owned

    // 1..31; anything else, or nothing stored, reads 1. A different day tells the delegate
    // before it is stored.
    int contractDay() override;
    void setContractDay(int day) override;
    // Absent or negative reads 0 (no quota).
    std::int64_t contractBytes() override;
    void setContractBytes(std::int64_t bytes) override;
    // Absent, 0 or negative reads 3600.
    double locationTTL() override;
    void setLocationTTL(double seconds) override;
    // Absent reads YES.
    bool realTimeMonitor() override;
    void setRealTimeMonitor(bool on) override;
    // 2 when 2 is stored, else 1. A change is stored, then the delegate hears of it.
    int locationAccuracyLevel() override;
    void setLocationAccuracyLevel(int level) override;
    // Absent reads 90; no range check.
    int warningRate() override;
    void setWarningRate(int percent) override;

private:
    IFDataSettingsDelegate* delegate_ = nullptr;
};
