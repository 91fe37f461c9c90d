/*
 * Runs the traffic engine against files and a clock that the test controls. SetUp points
 * process-wide settings (system paths, boot source, default time zone) at the fixture and TearDown
 * puts them back, so a derived class that overrides either must call the base version. Between
 * samples a test moves the clock and rewrites the counters, then lets a worker record, and saved()
 * shows what reached the store.
 */
#pragma once
// A device of the test's own for the traffic engine: a virtual clock in a chosen zone, a /sys tree
// whose interface counters the test sets, a boot moment the test moves, recorded notices and
// plain settings.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "AppShell/SysUtils.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"
#include "NetworkTraffic/IFDataCalc.h"
#include "NetworkTraffic/IFDataInterfaces.h"
#include "NetworkTraffic/IFUtil.h"
#include "Store/Context.h"
#include "Store/Predicate.h"

// The 64-bit type keeps products such as 4096 * MB from overflowing an int.
inline constexpr std::int64_t MB = 1024 * 1024;

// Only day, ttl and realTime keep what their setters are given. The other settings answer fixed
// values and drop what is set, so the quota here stays 0.
struct PlainSettings : IFDataSettingsInterface {
    int day = 1;
    double ttl = 3600;
    bool realTime = true;
    int contractDay() override { return day; }
    void setContractDay(int d) override { day = d; }
    std::int64_t contractBytes() override { return 0; }
    void setContractBytes(std::int64_t) override {}
    double locationTTL() override { return ttl; }
    void setLocationTTL(double s) override { ttl = s; }
    bool realTimeMonitor() override { return realTime; }
    void setRealTimeMonitor(bool on) override { realTime = on; }
    int locationAccuracyLevel() override { return 1; }
    void setLocationAccuracyLevel(int) override {}
    int warningRate() override { return 90; }
    void setWarningRate(int) override {}
};

// Counts the calls of each notice; the counts start at 0 in every test, as each test gets a new
// fixture.
struct RecordedNotices : IFDataCalcDelegate {
    int needsLocation = 0, changed = 0, longTime = 0, lostOnReboot = 0;
    void setNeedsLocation() override { ++needsLocation; }
    void onIFDataChanged() override { ++changed; }
    void longTimeNoTrafficRecord() override { ++longTime; }
    void trafficMayBeLostOnReboot() override { ++lostOnReboot; }
};

class TrafficTest : public testing::Test {
protected:
    // Read while the fixture is being built, before SetUp replaces the paths, so TearDown has the
    // originals to restore.
    SysUtils::Paths savedPaths = SysUtils::paths();
    std::string sys = fnd::path::join(fnd::Sandbox::tmp(), "sys");
    std::string zone = "Asia/Shanghai";
    std::optional<double> bootAt;  // the boot moment (seconds since the reference date); none: unreadable
    PlainSettings settings;
    RecordedNotices notices;

    void SetUp() override {
        fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named(zone));
        // Starting from a copy of the saved paths changes the sys folder alone.
        SysUtils::Paths p = savedPaths;
        p.sys = sys;
        SysUtils::setPaths(p);
        ASSERT_TRUE(fnd::FileManager::createDirectory(sys + "/class/net"));
        // Uptime is worked out from the virtual clock at each call: a boot at 06:00 and a clock at
        // 08:30 give 9000 seconds. Moving either one changes the answer without setting the source
        // again.
        IFUtil::setBootSecondsSource([this]() -> std::optional<double> {
            if (!bootAt) return std::nullopt;
            return fnd::Clock::now().secondsSinceReference - *bootAt;
        });
    }
    void TearDown() override {
        SysUtils::setPaths(savedPaths);
        // The boot source holds a pointer to this fixture, so it has to go before the fixture
        // does.
        IFUtil::setBootSecondsSource(nullptr);
        fnd::TimeZone::resetToMachineZone();
        fnd::Clock::useReal();
    }

    // A moment in the test's zone.
    fnd::Date at(int year, int month, int day, int hour = 0, int minute = 0) const {
        fnd::DateComponents c;
        c.year = year, c.month = month, c.day = day, c.hour = hour, c.minute = minute;
        // Uses the fixture's zone, not the default one, so the moment stays the same while a test
        // has switched the default zone.
        return fnd::Calendar(*fnd::TimeZone::named(zone)).dateFromComponents(c);
    }
    void setNow(fnd::Date d) { fnd::Clock::useVirtual(d); }
    void bootAtDate(fnd::Date d) { bootAt = d.secondsSinceReference; }

    // Takes running totals, not increments, and replaces the earlier ones. The files hold a
    // decimal number and a newline, as in the real /sys tree.
    void setCounters(const std::string& name, std::uint64_t received, std::uint64_t sent) {
        const std::string dir = sys + "/class/net/" + name + "/statistics";
        ASSERT_TRUE(fnd::FileManager::createDirectory(dir));
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/rx_bytes", std::to_string(received) + "\n"));
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/tx_bytes", std::to_string(sent) + "\n"));
    }
    void removeInterface(const std::string& name) { fnd::FileManager::removeItem(sys + "/class/net/" + name); }

    std::unique_ptr<IFDataCalc> worker() {
        auto w = std::make_unique<IFDataCalc>();
        // The worker is handed pointers to members of the fixture, so it must not outlive the
        // test. A later change to settings.day reaches it through contractDay().
        w->setSettings(&settings);
        w->setDelegate(&notices);
        return w;
    }

    // Rows of an entity as saved, fetched through a fresh context.
    std::vector<IFDataCalc::Row> saved(const std::string& entity, store::PredicatePtr predicate = nullptr) {
        // A new context sees only what has been saved, not the pending changes of a worker.
        store::Context c(IFDataStorage::persistentStoreCoordinator());
        store::FetchRequest r(entity);
        r.predicate = std::move(predicate);
        r.sortDescriptors = {{"date", true}};
        // A failed fetch gives the same empty list as an entity without rows.
        return c.executeFetchRequest(r).value_or(std::vector<IFDataCalc::Row>{});
    }
    // The result includes the row's calibration: 60 recorded bytes with a delta of -5 give 55.
    static std::int64_t wwan(const IFDataCalc::Row& r) { return IFDataCalc::wwanTraffic(r); }
    static std::int64_t wifi(const IFDataCalc::Row& r) { return IFDataCalc::wifiTraffic(r); }
    static fnd::Date dateOf(const IFDataCalc::Row& r) { return r->valueForKey("date").asDate(); }
};
