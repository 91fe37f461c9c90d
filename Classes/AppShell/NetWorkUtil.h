#pragma once
// Carrier type and interface byte counters.
#include <cstdint>
#include <optional>

#include "Foundation/Value.h"

class NetWorkUtil {
public:
    // Mobile network code of the SIM's carrier: "00"/"02" → 1, "01"/"06" → 2, "03"/"05" → 3, else 0.
    static int getCarrierType();
    // "WIFIIBytes", "WIFIOBytes", "CellularIBytes", "CellularOBytes" summed over the interfaces that
    // are up or running, told apart by the shared table of Net/InterfaceKind.h, as 32-bit counters
    // that wrap; none when unreadable.
    static std::optional<fnd::Value> getWifiTrafficInfo();
    static std::int32_t getTotalWifiTraffic();
    static std::int32_t getTotal3GTraffic();
    // No Wi-Fi network information exists on this system: always none.
    static std::optional<fnd::Value> fetchSSIDInfo();
};
