/*
 * Puts the dev singletons into chosen states and checks what the probes report: status-bar
 * readings, the screen lock and the SMS centre number. CommonState takes a snapshot when
 * constructed and another on updateState, while its static functions answer without an instance.
 * The singletons are shared, so a value set in one step stays until something changes it, and the
 * order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include "CallIntercepter/CommonState.h"
#include "CallIntercepter/UIDevice+Lock.h"
#include "CallIntercepter/UIDevice+Trelvane.h"
#include "Device/LocationManager.h"
#include "Device/ScreenLock.h"
#include "Device/StatusBar.h"
#include "Device/SystemVersion.h"
#include "Device/Telephony.h"

namespace {
// Edits a copy of the current items and stores it back whole. Items the callback leaves alone keep
// the values they had.
void setItems(const std::function<void(dev::StatusBar::Items&)>& change) {
    dev::StatusBar::Items items = dev::StatusBar::shared().items();
    change(items);
    dev::StatusBar::shared().setItems(items);
}
}  // namespace

// The text must match exactly: "No Service " with a trailing space does not count as no signal. A
// missing item does not either, and serviceString turns it into an empty string.
TEST(CommonState, NoSignalByServiceText) {
    struct Case {
        std::optional<std::string> service;
        bool noSignal;
    } cases[] = {
        {"No Service", true}, {"No SIM", true},    {"无服务", true},      {"无 SIM 卡", true},
        {"China Unicom", false}, {"No Service ", false}, {"", false}, {std::nullopt, false},
    };
    for (const Case& c : cases) {
        setItems([&](auto& i) { i.service = c.service; });
        EXPECT_EQ(CommonState::isNoSignalStrength(), c.noSignal) << c.service.value_or("(no item)");
        EXPECT_EQ(CommonState::serviceString(), c.service.value_or(""));
    }
}

// The same type means different things by version: 3 sets wifiOn on 4.3.5 but g4On on 5.0, and 4
// sets nothing on 4.3.5 but lteOn on 6.1. Type 2 turns on both gprsOn and g3On, so the flags are
// not exclusive. An unlisted type such as 9 leaves all five off.
TEST(CommonState, DataNetworkTypeDependsOnVersion) {
    struct Case {
        const char* version;
        int type;
        bool gprs, g3, g4, lte, wifi;
    } cases[] = {
        {"4.3.5", 0, true, false, false, false, false}, {"6.1", 1, true, false, false, false, false},
        {"4.3.5", 2, true, true, false, false, false},  {"6.1", 2, true, true, false, false, false},
        {"4.3.5", 3, false, false, false, false, true}, {"5.0", 3, false, false, true, false, false},
        {"4.3.5", 4, false, false, false, false, false}, {"6.1", 4, false, false, false, true, false},
        {"4.3.5", 5, false, false, false, false, false}, {"5.1.1", 5, false, false, false, false, true},
        {"6.1", 9, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " type " + std::to_string(c.type));
        dev::setSystemVersion(c.version);
        setItems([&](auto& i) { i.dataNetworkType = c.type; });
        // The readings are copied because the temporary CommonState is gone after this statement.
        // The version and the item have to be set before it is constructed.
        const CommonState::Readings r = CommonState().readings();
        EXPECT_EQ(r.gprsOn, c.gprs);
        EXPECT_EQ(r.g3On, c.g3);
        EXPECT_EQ(r.g4On, c.g4);
        EXPECT_EQ(r.lteOn, c.lte);
        EXPECT_EQ(r.wifiOn, c.wifi);
    }
}

TEST(CommonState, ReadsTheOtherItems) {
    dev::StatusBar& bar = dev::StatusBar::shared();
    setItems([](auto& i) {
        i.battery = dev::StatusBar::Battery{37, 1};
        i.time = "下午3:07";
        i.bluetoothConnected = true;
        i.airplaneMode = true;
    });
    dev::LocationManager::setLocationServicesEnabled(false);
    // 0.759 becomes 75.9 percent; rounding would give 76, so this value tells truncation from
    // rounding.
    bar.setBrightness(0.759);
    CommonState s;
    // This is a reference into s, so the later updateState and resetState calls show through r
    // without fetching it again.
    const CommonState::Readings& r = s.readings();
    EXPECT_EQ(r.batteryCapacity, 37);
    EXPECT_EQ(r.batteryState, 1);
    EXPECT_EQ(r.timeString, "下午3:07");
    EXPECT_TRUE(r.btOn);
    EXPECT_TRUE(r.btConnected);
    EXPECT_TRUE(r.airplaneOn);
    EXPECT_FALSE(r.gpsOn);
    EXPECT_EQ(r.brightness, 75);  // truncated

    // Without a battery item, and before version 5, battery and brightness keep their readings;
    // everything else follows the new snapshot.
    dev::setSystemVersion("4.2");
    setItems([](auto& i) {
        i.battery.reset();
        i.time.reset();
        i.bluetoothConnected.reset();
        i.airplaneMode = false;
    });
    bar.setBrightness(0.1);
    dev::LocationManager::setLocationServicesEnabled(true);
    s.updateState();
    EXPECT_EQ(r.batteryCapacity, 37);
    EXPECT_EQ(r.brightness, 75);
    EXPECT_EQ(r.timeString, "");
    // With the item gone, Bluetooth reads as off rather than keeping its last state, unlike the
    // battery.
    EXPECT_FALSE(r.btOn);
    EXPECT_FALSE(r.airplaneOn);
    EXPECT_TRUE(r.gpsOn);
    EXPECT_TRUE(CommonState::isGpsOn());
    EXPECT_EQ(CommonState::brightness(), 0);  // a fresh snapshot before version 5 has none

    // Location services are still enabled here, so gpsOn turning false shows that resetState
    // clears the fields without taking a new reading. It also clears the battery value that
    // updateState had kept.
    s.resetState();
    EXPECT_EQ(r.batteryCapacity, 0);
    EXPECT_EQ(r.serviceString, "");
    EXPECT_FALSE(r.gpsOn);
}

// The return value tells whether the call changed the lock: locking a locked screen or unlocking
// an unlocked one gives false. The request counter shows that a pointless unlock never reaches the
// system.
TEST(ScreenLockProbe, LockAndUnlock) {
    dev::ScreenLock& screen = dev::ScreenLock::shared();
    EXPECT_FALSE(isScreenLocked());
    EXPECT_FALSE(unlockDevice());  // nothing to unlock: no request made
    EXPECT_EQ(screen.unlockRequests(), 0);

    screen.setLocked(true);
    EXPECT_TRUE(isScreenLocked());
    EXPECT_FALSE(lockDevice());
    EXPECT_TRUE(unlockDevice());
    EXPECT_EQ(screen.unlockRequests(), 1);
    EXPECT_FALSE(isScreenLocked());
    EXPECT_TRUE(lockDevice());
    EXPECT_TRUE(isScreenLocked());

    // Without the system's lock services every answer is false and nothing changes.
    screen.setAvailable(false);
    EXPECT_FALSE(isScreenLocked());
    EXPECT_FALSE(unlockDevice());
    // The screen is asked directly, because isScreenLocked answers false while the services are
    // unavailable even though the lock is still on.
    EXPECT_TRUE(screen.isLocked());
    EXPECT_EQ(screen.unlockRequests(), 1);
}

TEST(SMSCenterProbe, FromTelephony) {
    dev::TelephonyCenter& t = dev::TelephonyCenter::defaultCenter();
    t.setSmsServiceCenterNumber("+8613800210500");
    EXPECT_EQ(getSMSCenterNumber(), "+8613800210500");
    t.setSmsServiceCenterNumber(std::nullopt);  // no SIM
    EXPECT_FALSE(getSMSCenterNumber());
    // The number is put back first, so the empty result below can come only from the missing
    // functions.
    t.setSmsServiceCenterNumber("+8613800210500");
    t.setAvailable(false);  // the telephony functions are missing
    EXPECT_FALSE(getSMSCenterNumber());
}
