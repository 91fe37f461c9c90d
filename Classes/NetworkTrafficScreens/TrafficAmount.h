#pragma once
// How the day screens write an amount of traffic: "< 10" KB for a little, megabytes below 1000 MB,
// gigabytes above, two decimals; a negative amount (a calibration) keeps its sign.
#include <cstdint>
#include <string>

struct TrafficAmountText {
    std::string value, unit;
};

TrafficAmountText trafficAmountText(std::int64_t bytes);
