#pragma once
// The battery's ages from the bundle's BatteryHealthy.plist: each row's "Duration" (the text the
// pickers show) and "HealthyPercent" (what is left of a new battery's capacity), and the row the
// user chose (the settings key "KeyDeviceLifeSelectedRow").
#include <optional>
#include <string>
#include <vector>

struct BatteryAge {
    std::string duration;
    double healthyPercent = 1.0;  // 1.0 where the row gives no number
};

class BatteryHealthy {
public:
    static std::vector<BatteryAge> rows();
    // The stored choice when it names a row of the list; a number outside it names none.
    static std::optional<int> selectedRow();
    static void setSelectedRow(int row);
    // The chosen row's share of a new battery's capacity: 1.0 when no row is chosen.
    static double healthyPercent();
    // The chosen row's text: empty when no row is chosen.
    static std::string selectedDuration();
};
