// A power supply of Linux's power-supply class as the device's battery reads it: its "type",
// "status" and "capacity" files, each from the input after a two-byte length, under a supply folder
// whose name is the first byte. A battery read has a whole percent from 0 to 100 or none, and a
// level of -1 or 0 to 1 in 0.05 steps.
#include <cmath>

#include "Device/Battery.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(power_supply) {
    const std::string folder = fnd::path::join(fnd::Sandbox::tmp(), "power_supply");
    fnd::FileManager::removeItem(folder);
    fuzz::Input in(data, size);
    const std::string supply = folder + "/" + (in.byte() % 2 ? "BAT0" : "AC");
    fnd::FileManager::createDirectory(supply);
    for (const char* name : {"type", "status", "capacity"})
        fnd::FileManager::writeFile(supply + "/" + name, in.bytes(in.u16()), false);

    const dev::BatteryReading r = dev::Battery::readPowerSupplies(folder);
    if (r.percent && (*r.percent < 0 || *r.percent > 100)) __builtin_trap();
    const float level = dev::Battery::levelOfPercent(r.percent);
    if (level != -1.0f && !(level >= 0 && level <= 1 && std::fabs(level * 20 - std::round(level * 20)) < 1e-4f))
        __builtin_trap();
    return 0;
}
