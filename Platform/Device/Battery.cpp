/*
 * Holds one battery reading and sends every new one, whether simulated, read from files or set by
 * a reset, through apply(). That function stores the reading, updates the status bar and posts
 * notifications for what changed while monitoring is on. The public level and state are masked
 * when monitoring is off, but the reading underneath is still kept up to date. Files are read only
 * when useSystemFiles() or refresh() is called, so a change on disk goes unnoticed until then. The
 * lock covers the stored state alone and is released before files, status bar or run loop are
 * touched.
 */
#include "Device/Battery.h"

#include <charconv>
#include <mutex>

#include "Device/StatusBar.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"

namespace dev {

const char* const BatteryLevelDidChangeNotification = "UIDeviceBatteryLevelDidChangeNotification";
const char* const BatteryStateDidChangeNotification = "UIDeviceBatteryStateDidChangeNotification";

namespace {

const BatteryReading kNewBattery{100, BatteryState::Unplugged};

// The few bytes a power-supply attribute holds; a file larger than that is not one.
std::string supplyAttribute(const std::string& supply, const char* name) {
    // A missing or unreadable attribute becomes an empty string. For "type" that means the supply
    // is skipped; for "capacity" it means no percent.
    return fnd::FileManager::readText(fnd::path::join(supply, name), 256).value_or(std::string());
}

}  // namespace

struct Battery::State {
    mutable std::mutex lock;
    bool monitoring = false;
    BatteryReading reading = kNewBattery;
    // Empty means the battery is simulated, and refresh() then does nothing.
    std::optional<std::string> folder;  // read from the power-supply class when set
};

Battery::State& Battery::state() const {
    static State s;
    return s;
}

Battery& Battery::currentDevice() {
    static Battery* battery = [] {
        // The status bar's reset runs first, so the item it puts back shows this battery again.
        StatusBar::shared();
        // Never deleted, so the pointer the reset hook captures stays valid for the life of the
        // process.
        auto* b = new Battery;
        fnd::Sandbox::addResetHook([b] { b->resetSimulation(); });
        return b;
    }();
    return *battery;
}

bool Battery::isBatteryMonitoringEnabled() const {
    std::lock_guard g(state().lock);
    return state().monitoring;
}

void Battery::setBatteryMonitoringEnabled(bool enabled) {
    std::lock_guard g(state().lock);
    state().monitoring = enabled;
}

BatteryState Battery::batteryState() const {
    std::lock_guard g(state().lock);
    return state().monitoring ? state().reading.state : BatteryState::Unknown;
}

float Battery::batteryLevel() const {
    std::lock_guard g(state().lock);
    return state().monitoring ? levelOfPercent(state().reading.percent) : -1.0f;
}

BatteryReading Battery::reading() const {
    std::lock_guard g(state().lock);
    return state().reading;
}

float Battery::levelOfPercent(std::optional<int> percent) {
    if (!percent || *percent < 0 || *percent > 100) return -1.0f;
    // Integer division drops the remainder before the conversion: 87 / 5 * 5 is 85, giving 0.85,
    // and 4 gives 0. Equal steps come from the same computation, so apply() can compare the floats
    // exactly.
    return float(*percent / 5 * 5) / 100.0f;
}

void Battery::apply(const BatteryReading& reading) {
    bool levelChanged = false, stateChanged = false;
    {
        std::lock_guard g(state().lock);
        State& s = state();
        // Compares steps, not percents: going from 87 to 85 stays at 0.85 and is not told, while
        // 85 to 84 drops to 0.80 and is. Gaining or losing the percent counts as a change too,
        // since none is -1. This must run before the old reading is overwritten below.
        levelChanged = s.monitoring && levelOfPercent(reading.percent) != levelOfPercent(s.reading.percent);
        stateChanged = s.monitoring && reading.state != s.reading.state;
        s.reading = reading;
    }
    StatusBar& bar = StatusBar::shared();
    StatusBar::Items items = bar.items();
    if (reading.percent) {
        // The item's own state code: 0 unplugged, 1 charging, 2 full.
        const int item = reading.state == BatteryState::Charging ? 1 : reading.state == BatteryState::Full ? 2 : 0;
        // An Unknown state with a known percent also gets item code 0, as if unplugged.
        items.battery = StatusBar::Battery{*reading.percent, item};
    }
    else
        items.battery.reset();
    // The items were read first and go back whole, so those other than the battery keep their
    // values.
    bar.setItems(items);
    // As on the phone, observers hear of it on the main run loop, the level before the state.
    auto& loop = fnd::RunLoop::main();
    // Posted after the reading is stored, so an observer that asks for the level gets this reading
    // or a newer one.
    if (levelChanged) loop.post([] { fnd::NotificationCenter::defaultCenter().post(BatteryLevelDidChangeNotification); });
    if (stateChanged) loop.post([] { fnd::NotificationCenter::defaultCenter().post(BatteryStateDidChangeNotification); });
}

void Battery::simulate(const BatteryReading& reading) {
    {
        std::lock_guard g(state().lock);
        // Dropped before the reading is applied; otherwise the next refresh() would replace the
        // simulated battery with the files' one.
        state().folder.reset();
    }
    apply(reading);
}

void Battery::useSystemFiles(std::string folder) {
    {
        std::lock_guard g(state().lock);
        state().folder = std::move(folder);
    }
    refresh();
}

bool Battery::usesSystemFiles() const {
    std::lock_guard g(state().lock);
    return state().folder.has_value();
}

void Battery::refresh() {
    std::optional<std::string> folder;
    {
        std::lock_guard g(state().lock);
        // Copied so that the files can be read without holding the lock, which apply() takes again
        // itself.
        folder = state().folder;
    }
    if (folder) apply(readPowerSupplies(*folder));
}

void Battery::resetSimulation() {
    {
        std::lock_guard g(state().lock);
        // Monitoring goes off before apply() runs, so a reset posts no notification even when
        // level and state change.
        state().monitoring = false;
        state().folder.reset();
    }
    apply(kNewBattery);
}

std::optional<BatteryReading> Battery::parsePowerSupply(std::string_view type, std::string_view status,
                                                        std::string_view capacity) {
    if (fnd::text::trim(type) != "Battery") return std::nullopt;
    BatteryReading r;
    const std::string state = fnd::text::trim(status);
    if (state == "Charging") r.state = BatteryState::Charging;
    else if (state == "Full") r.state = BatteryState::Full;
    else if (state == "Discharging" || state == "Not charging") r.state = BatteryState::Unplugged;
    // Attribute files usually end in a newline, which would otherwise fail the whole-string check
    // below: "80\n" has to read as 80.
    const std::string number = fnd::text::trim(capacity);
    int percent = -1;
    const char* end = number.data() + number.size();
    auto [at, ec] = std::from_chars(number.data(), end, percent);
    // The parse must use up the whole text, so "80%" gives no percent. Empty text and numbers too
    // large for an int fail through ec, and 101 fails the range check. The supply still counts as
    // a battery in each case.
    if (ec == std::errc() && at == end && percent >= 0 && percent <= 100) r.percent = percent;
    return r;
}

BatteryReading Battery::readPowerSupplies(const std::string& folder) {
    for (const std::string& name : fnd::FileManager::contentsOfDirectory(folder)) {
        const std::string supply = fnd::path::join(folder, name);
        auto r = parsePowerSupply(supplyAttribute(supply, "type"), supplyAttribute(supply, "status"),
                                  supplyAttribute(supply, "capacity"));
        // The first battery ends the search even if its percent or state is unknown; later
        // supplies are not tried for a better answer.
        if (r) return *r;
    }
    return {};
}

}  // namespace dev
