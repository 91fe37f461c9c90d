/*
 * Turns what lies in the user defaults into usable settings. The getters supply the fallback
 * values, while the setters store what they are given, so an odd value stays in the defaults and
 * is put right on reading. Two setters first compare with the current reading and tell the
 * delegate of a difference.
 */
#include "NetworkTraffic/IFDataSettings.h"

#include "Foundation/UserDefaults.h"

namespace {
fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }
}  // namespace

int IFDataSettings::contractDay() {
    fnd::Value v = defaults().objectForKey(ifdata::kContractDayKey);
    std::int64_t day = v.isNumber() ? v.asInt() : 0;
    return day >= 1 && day <= 31 ? int(day) : 1;
}

void IFDataSettings::setContractDay(int day) {
    // Compared with the day as read, not as stored: with nothing stored, setting 1 is no change,
    // while setting 5 is. During the call contractDay() still returns the old day.
    if (day != contractDay() && delegate_) delegate_->onContractDayChanged();
    defaults().setInteger(day, ifdata::kContractDayKey);
}

std::int64_t IFDataSettings::contractBytes() {
    fnd::Value v = defaults().objectForKey(ifdata::kContractBytesKey);
    std::int64_t bytes = v.isNumber() ? v.asInt() : 0;
    return bytes < 0 ? 0 : bytes;
}

void IFDataSettings::setContractBytes(std::int64_t bytes) { defaults().setInteger(bytes, ifdata::kContractBytesKey); }

double IFDataSettings::locationTTL() {
    fnd::Value v = defaults().objectForKey(ifdata::kLocationTTLKey);
    double seconds = v.isNumber() ? v.asDouble() : 0;
    return seconds > 0 ? seconds : 3600;
}

void IFDataSettings::setLocationTTL(double seconds) { defaults().setObject(fnd::Value(seconds), ifdata::kLocationTTLKey); }

bool IFDataSettings::realTimeMonitor() {
    fnd::Value v = defaults().objectForKey(ifdata::kRealtimeMonitorKey);
    return v.isNull() ? true : v.truth();
}

void IFDataSettings::setRealTimeMonitor(bool on) { defaults().setBool(on, ifdata::kRealtimeMonitorKey); }

int IFDataSettings::locationAccuracyLevel() {
    fnd::Value v = defaults().objectForKey(ifdata::kLocationAccuracyLevelKey);
    return v.isNumber() && v.asInt() == 2 ? 2 : 1;
}

void IFDataSettings::setLocationAccuracyLevel(int level) {
    if (level == locationAccuracyLevel()) return;
    defaults().setInteger(level, ifdata::kLocationAccuracyLevelKey);
    // Told after the write, so a delegate that reads the level in this call gets the new one.
    if (delegate_) delegate_->onLocationAccuracyChanged();
}

int IFDataSettings::warningRate() {
    fnd::Value v = defaults().objectForKey(ifdata::kWarningRateKey);
    return v.isNull() ? 90 : int(v.asInt());
}

void IFDataSettings::setWarningRate(int percent) { defaults().setInteger(percent, ifdata::kWarningRateKey); }
