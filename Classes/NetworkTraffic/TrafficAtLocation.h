#pragma once
// Bytes used at one place (a coordinate in degrees).
#include <cstdint>

struct TrafficAtLocation {
    std::int64_t bytes = 0;
    double latitude = 0;
    double longitude = 0;
};
