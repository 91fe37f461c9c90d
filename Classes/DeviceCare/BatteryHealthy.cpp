/*
 * Reads the table of battery ages from the bundle and joins it to the row number kept in the
 * settings. Nothing is cached: the percent and the text both go through selectedRow, which loads
 * the list to check the number, and then load it again for the row.
 */
#include "DeviceCare/BatteryHealthy.h"

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"

namespace {
constexpr const char* kAgeRowKey = "KeyDeviceLifeSelectedRow";
}

std::vector<BatteryAge> BatteryHealthy::rows() {
    std::vector<BatteryAge> out;
    const std::string path = fnd::Bundle::main().pathForResource("BatteryHealthy", "plist");
    auto list = path.empty() ? std::nullopt : fnd::plist::readFile(path);
    if (!list) return out;
    for (const fnd::Value& row : list->asArray()) {
        BatteryAge age;
        age.duration = row["Duration"].asString(std::string());
        if (row["HealthyPercent"].isNumber()) age.healthyPercent = row["HealthyPercent"].asDouble();
        out.push_back(std::move(age));
    }
    return out;
}

std::optional<int> BatteryHealthy::selectedRow() {
    const fnd::Value stored = Configuration::objectForKey(kAgeRowKey);
    if (!stored.isNumber()) return std::nullopt;
    const std::int64_t row = stored.asInt();
    // This test also keeps the indexing in healthyPercent and selectedDuration within the list:
    // with 5 rows, 4 passes and 5 counts as no choice.
    if (row < 0 || row >= std::int64_t(rows().size())) return std::nullopt;
    return int(row);
}

// Stored without a check, as the range is tested on reading.
void BatteryHealthy::setSelectedRow(int row) { Configuration::setInt(row, kAgeRowKey); }

double BatteryHealthy::healthyPercent() {
    const auto row = selectedRow();
    return row ? rows()[std::size_t(*row)].healthyPercent : 1.0;
}

std::string BatteryHealthy::selectedDuration() {
    const auto row = selectedRow();
    return row ? rows()[std::size_t(*row)].duration : std::string();
}
