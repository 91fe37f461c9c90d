// traffic-legacygen: the earlier traffic monitor's folder in a sandbox, to try the one-time
// migration of its settings and day usage.
//   traffic-legacygen --home HOME [--plan MB] [--no-plan] [--used MB] [--billing-day D]
//                     [--background-monitor] [--days N] [--records N] [--bytes B] [--last-day TIME]
//                     [--tz ZONE] [--rows N]
// writes HOME/Library/NetworkTraffic/NetworkTraffic.sqlite and DataUsageDetail.plist (N days
// ending with the day of TIME, by default today; --days -1 writes no day file).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/ISO8601.h"
#include "tools/traffic/LegacyTrafficFolder.h"

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: traffic-legacygen --home HOME [--plan MB] [--no-plan] [--used MB] [--billing-day D]\n"
                 "                         [--background-monitor] [--days N] [--records N] [--bytes B]\n"
                 "                         [--last-day TIME] [--tz ZONE] [--rows N]\n");
    return 2;
}

bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}
}  // namespace

int main(int argc, char** argv) {
    LegacyTrafficFolderOptions o;
    std::string home, lastDay;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](double& out) { return i + 1 < argc && number(argv[++i], out); };
        double v = 0;
        if (a == "--home" && i + 1 < argc) home = argv[++i];
        else if (a == "--plan" && next(v)) o.planMB = std::int64_t(v);
        else if (a == "--no-plan") o.planSet = false;
        else if (a == "--used" && next(v)) o.usedMB = v;
        else if (a == "--billing-day" && next(v)) o.billingDay = int(v);
        else if (a == "--background-monitor") o.backgroundMonitor = true;
        else if (a == "--days" && next(v)) o.days = int(v);
        else if (a == "--records" && next(v)) o.recordsPerDay = int(v);
        else if (a == "--bytes" && next(v)) o.bytesPerRecord = v;
        else if (a == "--rows" && next(v)) o.settingsRows = int(v);
        else if (a == "--last-day" && i + 1 < argc) lastDay = argv[++i];
        else if (a == "--tz" && i + 1 < argc) {
            auto zone = fnd::TimeZone::named(argv[++i]);
            if (!zone) {
                std::fprintf(stderr, "traffic-legacygen: unknown time zone %s\n", argv[i]);
                return 2;
            }
            o.zone = *zone;
        } else {
            return usage();
        }
    }
    if (home.empty()) return usage();
    o.lastDay = fnd::Clock::now();
    if (!lastDay.empty()) {
        auto when = fnd::parseISO8601(lastDay, o.zone);
        if (!when) {
            std::fprintf(stderr, "traffic-legacygen: unreadable time %s\n", lastDay.c_str());
            return 2;
        }
        o.lastDay = *when;
    }
    o.library = fnd::path::join(home, "Library");
    if (fnd::FileManager::fileExists(fnd::path::join(o.library, "NetworkTraffic/NetworkTraffic.sqlite"))) {
        std::fprintf(stderr, "traffic-legacygen: %s/NetworkTraffic holds a store already\n", o.library.c_str());
        return 1;
    }
    std::string error;
    if (!writeLegacyTrafficFolder(o, &error)) {
        std::fprintf(stderr, "traffic-legacygen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
