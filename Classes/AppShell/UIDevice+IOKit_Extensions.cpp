#include "AppShell/UIDevice+IOKit_Extensions.h"

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "AppShell/SysUtils.h"

namespace {
struct Ticks {
    std::uint64_t user = 0, system = 0, idle = 0, nice = 0;
};

struct Sampler {
    std::mutex mu;
    std::vector<Ticks> previous;
    bool hasPrevious = false;
};
Sampler& sampler() {
    static Sampler s;
    return s;
}

// The "cpuN user nice system idle ..." lines; empty when the file cannot be read.
std::vector<Ticks> readTicks() {
    std::istringstream in(sysutils_detail::readFile(SysUtils::paths().proc + "/stat"));
    std::vector<Ticks> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream f(line);
        std::string name;
        Ticks t;
        if (!(f >> name >> t.user >> t.nice >> t.system >> t.idle)) return {};
        out.push_back(t);
    }
    return out;
}
}  // namespace

std::uint32_t getSysInfo(unsigned setting) { return std::uint32_t(SysUtils::getSysInfo(setting)); }
std::uint32_t cpuFrequency() { return getSysInfo(15); }
std::uint32_t busFrequency() { return getSysInfo(14); }
std::uint32_t maxSocketBufferSize() { return getSysInfo(1); }

float cpuUsagePercent() {
    std::vector<Ticks> now = readTicks();
    if (now.empty()) return 0;
    Sampler& s = sampler();
    std::lock_guard g(s.mu);
    double inUse = 0, total = 0;
    const bool delta = s.hasPrevious && s.previous.size() == now.size();
    for (std::size_t i = 0; i < now.size(); ++i) {
        double use = double(now[i].user + now[i].system + now[i].nice);
        double idle = double(now[i].idle);
        if (delta) {
            use -= double(s.previous[i].user + s.previous[i].system + s.previous[i].nice);
            idle -= double(s.previous[i].idle);
        }
        inUse += use;
        total += use + idle;
    }
    s.previous = now;
    s.hasPrevious = true;
    return total > 0 ? float(inUse / total) : 0.0f;
}

void resetCpuUsageSample() {
    std::lock_guard g(sampler().mu);
    sampler().previous.clear();
    sampler().hasPrevious = false;
}

double availableMemory() {
    auto kib = sysutils_detail::meminfoKiB(sysutils_detail::readFile(SysUtils::paths().proc + "/meminfo"), "MemFree");
    if (!kib) return 2147483647.0;
    std::uint64_t pages = *kib * 1024 / SysUtils::kPageSize;
    return double((pages * SysUtils::kPageSize) / (1024 * 1024));
}
