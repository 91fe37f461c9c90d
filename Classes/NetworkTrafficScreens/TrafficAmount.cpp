/*
 * Picks the unit by size, sign ignored; zero skips the "< 10" case and is written as 0.00 MB.
 */
#include "NetworkTrafficScreens/TrafficAmount.h"

#include <cmath>

#include "Foundation/Format.h"

TrafficAmountText trafficAmountText(std::int64_t bytes) {
    const double k = double(bytes) / 1024;
    if (std::fabs(k) < 10 && k != 0) return {"< 10", "KB"};
    const double mb = k / 1024;
    if (std::fabs(mb) >= 1000) return {fnd::format("%.2f", {mb / 1024}), "GB"};
    return {fnd::format("%.2f", {mb}), "MB"};
}
