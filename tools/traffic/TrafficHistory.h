#pragma once
// A year of heavy use in the traffic store of the current sandbox: evenly spaced counter samples
// of one boot, with their hourly and daily sums, written through the store itself. Used by the
// generator tool and by the benchmarks.
#include <cstddef>
#include <string>

#include "Foundation/Value.h"

struct TrafficHistoryOptions {
    std::size_t samples = 3000000;
    fnd::Date end;                     // the last sample's moment; the first is a year earlier
    std::size_t mobileQuietTail = 0;   // the last samples with no mobile data at all
    std::size_t batch = 20000;         // rows a save
};

// False with a reason when the store cannot be written.
bool buildTrafficHistory(const TrafficHistoryOptions& options, std::string* error);
