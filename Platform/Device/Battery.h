#pragma once
// The device's battery as the system reports it to the app: whether the app monitors it, its
// state and its level, and a notification on the main run loop when either changes while it is
// monitored. The level comes in steps of 0.05, as the phone gives it; the status bar's battery
// item shows the whole percent, and follows every reading at once. The simulator and tests play
// the battery, or it is read from Linux's power-supply class.
#include <optional>
#include <string>
#include <string_view>

namespace dev {

extern const char* const BatteryLevelDidChangeNotification;
extern const char* const BatteryStateDidChangeNotification;

// The phone's codes.
enum class BatteryState { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

// What the battery holds: its charge in whole percent (0 to 100; none when unknown or when the
// device has no battery) and its state.
struct BatteryReading {
    std::optional<int> percent;
    BatteryState state = BatteryState::Unknown;
    bool operator==(const BatteryReading&) const = default;
};

class Battery {
public:
    static Battery& currentDevice();

    bool isBatteryMonitoringEnabled() const;
    // Turning monitoring on tells nothing by itself; changes from then on are told.
    void setBatteryMonitoringEnabled(bool enabled);
    // Unknown while monitoring is off.
    BatteryState batteryState() const;
    // 0 to 1 in steps of 0.05 (the percent rounded down to a multiple of 5); -1 while monitoring
    // is off or the level is unknown.
    float batteryLevel() const;
    // The battery as it is, monitored or not.
    BatteryReading reading() const;

    // ---- the device's side ----
    // The battery is now so.
    void simulate(const BatteryReading& reading);
    // From now on the battery is the first power supply of type Battery in `folder` (the one of
    // /sys/class/power_supply by default), read now and at each refresh().
    void useSystemFiles(std::string folder = "/sys/class/power_supply");
    bool usesSystemFiles() const;
    void refresh();
    // Back to a simulated battery at 100 % unplugged, monitoring off (also at every new sandbox).
    void resetSimulation();

    // The first supply of type Battery, by folder name, in a power-supply class folder; no such
    // supply reads as no percent and state Unknown.
    static BatteryReading readPowerSupplies(const std::string& folder);
    // One supply's "type", "status" and "capacity" files; none when it is not a battery. Status
    // "Charging" is Charging, "Full" Full, "Discharging" and "Not charging" Unplugged, anything
    // else Unknown; a capacity that is not a whole number from 0 to 100 gives no percent.
    static std::optional<BatteryReading> parsePowerSupply(std::string_view type, std::string_view status,
                                                          std::string_view capacity);
    // The level the system gives for a percent: rounded down to 0.05 steps; -1 for none.
    static float levelOfPercent(std::optional<int> percent);

    Battery(const Battery&) = delete;
    Battery& operator=(const Battery&) = delete;

private:
    Battery() = default;
    void apply(const BatteryReading& reading);
    struct State;
    State& state() const;
};

}  // namespace dev
