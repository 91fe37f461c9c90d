// traffic-historygen: a traffic store with a year of heavy use, for benchmarks and for looking at.
//   traffic-historygen HOME SAMPLES [QUIET_TAIL]
// writes HOME/Library/IFData.sqlite (HOME must not hold one yet): SAMPLES evenly spaced counter
// samples ending now, the last QUIET_TAIL of them without mobile data, with hourly and daily sums.
#include <chrono>
#include <cstdio>
#include <string>

#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "tools/traffic/TrafficHistory.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: traffic-historygen HOME SAMPLES [QUIET_TAIL]\n");
        return 2;
    }
    TrafficHistoryOptions o;
    try {
        o.samples = std::stoul(argv[2]);
        if (argc == 4) o.mobileQuietTail = std::stoul(argv[3]);
    } catch (...) {
        std::fprintf(stderr, "traffic-historygen: SAMPLES and QUIET_TAIL are whole numbers\n");
        return 2;
    }
    fnd::Sandbox::setRoot(argv[1]);
    if (fnd::FileManager::fileExists(IFDataStorage::storePath())) {
        std::fprintf(stderr, "traffic-historygen: %s exists already\n", IFDataStorage::storePath().c_str());
        return 1;
    }
    o.end = fnd::Clock::now();
    auto t0 = std::chrono::steady_clock::now();
    std::string error;
    if (!buildTrafficHistory(o, &error)) {
        std::fprintf(stderr, "traffic-historygen: %s\n", error.c_str());
        return 1;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %zu samples in %.1f s\n", IFDataStorage::storePath().c_str(), o.samples, s);
    return 0;
}
