#include "AppShell/SysUtils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <vector>

#include "Crypto/Digest.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/UserDefaults.h"
#include "Foundation/Uuid.h"
#include "UI/Device.h"
#include "UI/Screen.h"

namespace {
struct Settings {
    std::mutex mu;
    SysUtils::Paths paths;
    std::string platform;
    std::string interface;
    std::function<SysUtils::Screen()> screen;
    SysUtils::FileSystemProbe fileSystem;
    SysUtils::MemoryProbe memory;
};
Settings& settings() {
    static Settings s;
    return s;
}

std::uint64_t pagesOf(std::optional<std::uint64_t> kib) {
    return kib ? *kib * 1024 / SysUtils::kPageSize : 0;
}

std::string meminfo() { return sysutils_detail::readFile(SysUtils::paths().proc + "/meminfo"); }

SysUtils::MemoryProbe memoryProbe() {
    std::lock_guard g(settings().mu);
    return settings().memory;
}

std::optional<std::uint64_t> vmstatValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string k;
    std::uint64_t v;
    while (in >> k >> v)
        if (k == key) return v;
    return std::nullopt;
}
}  // namespace

namespace sysutils_detail {
std::string readFile(const std::string& path) { return fnd::FileManager::readText(path).value_or(std::string()); }

std::optional<std::uint64_t> meminfoKiB(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos || line.compare(0, colon, key) != 0 || colon != key.size()) continue;
        try {
            return std::stoull(line.substr(colon + 1));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
}  // namespace sysutils_detail

SysUtils::Paths SysUtils::paths() {
    std::lock_guard g(settings().mu);
    return settings().paths;
}

void SysUtils::setPaths(const Paths& p) {
    std::lock_guard g(settings().mu);
    settings().paths = p;
}

std::string SysUtils::platform() {
    {
        std::lock_guard g(settings().mu);
        if (!settings().platform.empty()) return settings().platform;
    }
    std::string s = fnd::Bundle::main().settingString("DevicePlatform");
    return s.empty() ? "iPhone4,1" : s;
}

void SysUtils::setPlatform(std::string model) {
    std::lock_guard g(settings().mu);
    settings().platform = std::move(model);
}

std::string SysUtils::primaryInterface() {
    Paths p;
    {
        std::lock_guard g(settings().mu);
        if (!settings().interface.empty()) return settings().interface;
        p = settings().paths;
    }
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(p.sys + "/class/net", ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    if (std::find(names.begin(), names.end(), "en0") != names.end()) return "en0";
    for (const auto& n : names)
        if (n != "lo") return n;
    return "en0";
}

void SysUtils::setPrimaryInterface(std::string name) {
    std::lock_guard g(settings().mu);
    settings().interface = std::move(name);
}

void SysUtils::setScreenProbe(std::function<Screen()> probe) {
    std::lock_guard g(settings().mu);
    settings().screen = std::move(probe);
}

void SysUtils::setFileSystemProbe(FileSystemProbe probe) {
    std::lock_guard g(settings().mu);
    settings().fileSystem = std::move(probe);
}

void SysUtils::setMemoryProbe(MemoryProbe probe) {
    std::lock_guard g(settings().mu);
    settings().memory = std::move(probe);
}

std::optional<std::string> SysUtils::hostname() {
    char buf[256] = {};
    if (gethostname(buf, 255) != 0) return std::nullopt;
    return std::string(buf) + ".local";
}

std::optional<std::string> SysUtils::localIPAddress() {
    auto host = hostname();
    if (!host) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host->c_str(), nullptr, &hints, &res) != 0 || !res) {
        // Without mDNS the ".local" name does not resolve; the plain host name may.
        std::string plain = host->substr(0, host->size() - 6);
        if (getaddrinfo(plain.c_str(), nullptr, &hints, &res) != 0 || !res) return std::nullopt;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(res);
    return std::string(text);
}

std::string SysUtils::getSysInfoByName(const std::string& name) {
    if (name == "hw.machine") return platform();
    if (name == "hw.memsize") return std::to_string(getMemSize());
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) return {};
    std::string rel = name;
    std::replace(rel.begin(), rel.end(), '.', '/');
    std::string v = sysutils_detail::readFile(paths().proc + "/sys/" + rel);
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return v;
}

std::int32_t SysUtils::getSysInfo(unsigned setting) {
    const Paths p = paths();
    switch (setting) {
    case 3: {  // number of CPUs
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? std::int32_t(n) : 1;
    }
    case 5:  // physical memory, as the 32-bit value the phone gives
        return std::int32_t(std::uint32_t(pagesOf(sysutils_detail::meminfoKiB(meminfo(), "MemTotal")) * kPageSize));
    case 6:  // memory available to programs
        return std::int32_t(std::uint32_t(pagesOf(sysutils_detail::meminfoKiB(meminfo(), "MemAvailable")) * kPageSize));
    case 7: return std::int32_t(kPageSize);
    case 15: {  // CPU frequency in Hz
        std::string khz = sysutils_detail::readFile(p.sys + "/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        try {
            if (!khz.empty()) return std::int32_t(std::uint32_t(std::stoull(khz) * 1000));
        } catch (const std::exception&) {
        }
        return 0;
    }
    default: return 0;  // settings Linux does not have read as 0
    }
}

std::uint32_t SysUtils::cpuFrequency() { return std::uint32_t(getSysInfo(15)); }
std::uint32_t SysUtils::totalMemory() { return std::uint32_t(getSysInfo(5)); }
std::uint32_t SysUtils::userMemory() { return std::uint32_t(getSysInfo(6)); }

bool SysUtils::getfreeSpace(std::uint64_t* freeSpace, std::uint64_t* totalSpace) {
    std::uint64_t f = 0, t = 0;
    FileSystemProbe probe;
    {
        std::lock_guard g(settings().mu);
        probe = settings().fileSystem;
    }
    if (!probe)
        probe = [](const std::string& mountPoint) -> std::optional<FileSystemSpace> {
            struct statvfs st {};
            if (statvfs(mountPoint.c_str(), &st) != 0) return std::nullopt;
            return FileSystemSpace{std::uint64_t(st.f_frsize) * st.f_bfree, std::uint64_t(st.f_frsize) * st.f_blocks};
        };
    const std::string text = sysutils_detail::readFile(paths().fstab);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> fields;
        std::size_t a = 0;
        for (;;) {
            std::size_t b = line.find(' ', a);
            fields.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
            if (b == std::string::npos) break;
            a = b + 1;
        }
        if (fields.size() < 2 || fields[1].size() <= 3) continue;
        auto space = probe(fields[1]);
        if (!space) continue;
        f += space->freeBytes;
        t += space->totalBytes;
    }
    if (freeSpace) *freeSpace = f;
    if (totalSpace) *totalSpace = t;
    return true;
}

std::uint64_t SysUtils::getMemSize() {
    if (auto probe = memoryProbe()) {
        auto figures = probe();
        return figures && figures->totalBytes ? figures->totalBytes : ~std::uint64_t(0);
    }
    auto kib = sysutils_detail::meminfoKiB(meminfo(), "MemTotal");
    if (!kib || *kib == 0) return ~std::uint64_t(0);
    return *kib * 1024;
}

VmStatistics SysUtils::vm_info() {
    if (auto probe = memoryProbe()) {
        auto figures = probe();
        return figures ? figures->vm : VmStatistics{};
    }
    VmStatistics v;
    const std::string mi = meminfo();
    const std::string vs = sysutils_detail::readFile(paths().proc + "/vmstat");
    const auto clip = clippedCount;
    v.free_count = clip(pagesOf(sysutils_detail::meminfoKiB(mi, "MemFree")));
    v.active_count = clip(pagesOf(sysutils_detail::meminfoKiB(mi, "Active")));
    v.inactive_count = clip(pagesOf(sysutils_detail::meminfoKiB(mi, "Inactive")));
    v.wire_count = clip(pagesOf(sysutils_detail::meminfoKiB(mi, "Unevictable")));
    v.reactivations = clip(vmstatValue(vs, "pgactivate").value_or(0));
    v.pageins = clip(vmstatValue(vs, "pgpgin").value_or(0));
    v.pageouts = clip(vmstatValue(vs, "pgpgout").value_or(0));
    v.faults = clip(vmstatValue(vs, "pgfault").value_or(0));
    return v;
}

bool SysUtils::getfreeMem(std::uint64_t* freeMem, std::uint64_t* totalMem_) {
    VmStatistics v = vm_info();
    if (totalMem_) *totalMem_ = getMemSize();
    if (freeMem) *freeMem = (std::uint64_t(v.free_count) + v.inactive_count) * kPageSize;
    return true;
}

bool SysUtils::totalMem(std::uint64_t* total, std::uint64_t* freeMem, std::uint64_t* wired, std::uint64_t* active) {
    VmStatistics v = vm_info();
    if (total) *total = getMemSize();
    if (freeMem) *freeMem = (std::uint64_t(v.free_count) + v.inactive_count) * kPageSize;
    if (wired) *wired = std::uint64_t(v.wire_count) * kPageSize;
    if (active) *active = std::uint64_t(v.active_count) * kPageSize;
    return true;
}

// The phone's version filled (free + inactive) memory, up to a share of half the physical memory,
// to make the system reclaim inactive pages. Here it never touches more than kFreeUpMemoryCap: a
// desktop machine is not made to swap by a phone's memory button. It reports what it touched.
std::uint64_t SysUtils::freeUpMemory() {
    if (auto probe = memoryProbe()) {
        if (!probe()) return 0;
    } else if (meminfo().empty()) {
        return 0;
    }
    VmStatistics v = vm_info();
    std::uint64_t mem = getMemSize();
    double half = mem == ~std::uint64_t(0) ? std::ldexp(1.0, 63) : double(mem / 2);
    const std::string model = platform();
    auto starts = [&](const char* p) { return model.rfind(p, 0) == 0; };
    double factor = 0.5;
    if (starts("iPhone1,1") || starts("iPhone1,2") || starts("iPhone2,1"))
        factor = 0.5;
    else if (starts("iPhone3,1"))
        factor = 0.8;
    else if (starts("iPhone4,1"))
        factor = 0.9;
    const double limit = half * factor;
    const std::uint64_t bytes = (std::uint64_t(v.free_count) + v.inactive_count) * kPageSize;
    if (bytes == 0 || double(bytes) >= limit) return 0;
    const std::uint64_t touch = std::min(bytes, kFreeUpMemoryCap);
    std::unique_ptr<char[]> block(new (std::nothrow) char[touch]);
    if (!block) return 0;
    std::memset(block.get(), 0, touch);
    fnd::Clock::sleep(1.0);
    return touch;
}

namespace {
// Units past "G" are this system's addition: the phone's table stopped at gigabytes, so a
// terabyte-sized value came out as a bare number.
const char* const kUnits[] = {"", "K", "M", "G", "T", "P", "E"};

struct SizeParts {
    std::string number;
    int steps = 0;
};

// The number and the count of 1024 steps taken to reach it, by one rule for both: the phone
// counted the unit in real division and the number in whole shifts, so 1 MiB + 1 byte read
// "1024M".
SizeParts sizeParts(std::uint64_t bytes) {
    SizeParts out;
    char buf[64];
    if (bytes > (1ull << 30)) {
        double d = double(bytes);
        while (d > 1024.0) {
            d /= 1024;
            ++out.steps;
        }
        std::snprintf(buf, sizeof buf, "%2.1f", d);
    } else {
        std::uint64_t v = bytes;
        while (v > 1024) {
            v >>= 10;
            ++out.steps;
        }
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
    }
    out.number = buf;
    return out;
}
}  // namespace

std::string SysUtils::getUint(std::uint64_t bytes) {
    const int k = sizeParts(bytes).steps;
    return k < int(std::size(kUnits)) ? kUnits[k] : "";
}

std::string SysUtils::getSize(std::uint64_t bytes) { return sizeParts(bytes).number; }
std::string SysUtils::readableSize(std::uint64_t bytes) { return getSize(bytes) + getUint(bytes); }

std::uint32_t SysUtils::clippedCount(std::uint64_t count) { return std::uint32_t(std::min<std::uint64_t>(count, 0xffffffffu)); }

std::optional<std::string> SysUtils::localMacAddress() {
    std::string text = sysutils_detail::readFile(paths().sys + "/class/net/" + primaryInterface() + "/address");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    unsigned b[6];
    if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
        return std::nullopt;
    char out[18];
    std::snprintf(out, sizeof out, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return std::string(out);
}

namespace {
constexpr long long kLatestBootTime = 253402300799;  // 9999-12-31 23:59:59 UTC
}  // namespace

std::optional<std::string> SysUtils::getBootTime() {
    std::istringstream in(sysutils_detail::readFile(paths().proc + "/stat"));
    std::string key;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("btime ", 0) != 0) continue;
        long long secs;
        try {
            secs = std::stoll(line.substr(6));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // A boot before 1970 or after the year 9999 is a damaged file, and such a moment is out of
        // the calendar's reach.
        if (secs < 0 || secs > kLatestBootTime) return std::nullopt;
        fnd::Calendar cal(fnd::TimeZone::systemTimeZone());
        fnd::DateComponents c = cal.components(fnd::Date::fromUnix(double(secs)));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d-%d-%d %02d:%02d:%02d", int(c.year), int(c.month), int(c.day), int(c.hour),
                      int(c.minute), int(c.second));
        return std::string(buf);
    }
    return std::nullopt;
}

std::string SysUtils::getIpAddress() {
    const std::string name = primaryInterface();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || name != a->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        out = text;
        break;
    }
    freeifaddrs(list);
    return out;
}

bool SysUtils::addSkipBackupAttributeToItemAtPath(const std::string& path) {
    return fnd::FileManager::setExcludedFromBackup(path);
}

std::string SysUtils::uniqueIdentifier() {
    if (auto mac = localMacAddress()) return crypto::md5Hex(*mac, true);
    fnd::UserDefaults& d = fnd::UserDefaults::standard();
    std::string stored = d.stringForKey("ZudidiRodadiveUUID");
    if (!stored.empty()) return stored;
    std::string uuid = fnd::makeUuidString();
    d.setObject(fnd::Value(uuid), "ZudidiRodadiveUUID");
    return uuid;
}

int SysUtils::screenSize() {
    std::function<Screen()> probe;
    {
        std::lock_guard g(settings().mu);
        probe = settings().screen;
    }
    Screen s;
    if (probe) {
        s = probe();
    } else {
        // The phone's own screen, as the view kit has it.
        s.phoneIdiom = ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Phone;
        s.height = ui::Screen::mainScreen().bounds().size.height;
    }
    if (!s.phoneIdiom || !s.present) return 0;
    return s.height == 568 ? 1 : 0;
}

std::string SysUtils::PhoneNumberFormat(const std::string& number) {
    std::string kept;
    for (char ch : number) {
        if (kept.size() >= 63) break;
        if ((ch >= '0' && ch <= '9') || ch == '#' || ch == '*' || ch == '+' || ch == '?') kept += ch;
    }
    static const char* const kPrefixes[] = {"+86",   "0086",  "10131", "10193", "12583", "12593", "17900", "17901",
                                            "17909", "17910", "17911", "17951", "193",   "11808", "96531"};
    for (const char* p : kPrefixes) {
        if (kept.rfind(p, 0) == 0) {
            kept.erase(0, std::strlen(p));
            break;
        }
    }
    return kept;
}
