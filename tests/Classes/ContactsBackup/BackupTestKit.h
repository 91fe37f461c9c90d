#pragma once
// What the backup format tests share: dates, the device's zone for one test, and calendar access.
#include <gtest/gtest.h>

#include "Device/EventStore.h"
#include "Foundation/Calendar.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/TimeZone.h"

namespace backuptest {

inline fnd::Date at(const fnd::TimeZone& zone, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    fnd::DateComponents c;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s;
    return fnd::Calendar(zone).dateFromComponents(c);
}
inline fnd::Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return at(fnd::TimeZone::utc(), y, mo, d, h, mi, s);
}

// The device in a fixed zone (never the machine's), with calendar access granted.
class DeviceZone : public testing::Test {
protected:
    void SetUp() override {
        fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    }
    void TearDown() override {
        fnd::DispatchQueue::drain();
        fnd::TimeZone::resetToMachineZone();
    }
    static void moveTo(const char* zone) { fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named(zone)); }
};

}  // namespace backuptest
