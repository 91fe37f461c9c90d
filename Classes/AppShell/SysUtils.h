#pragma once
// Device and system queries over Linux: /proc and /sys (both paths injectable, so tests read fake
// files), statvfs, getifaddrs and uname. The hardware model string is a setting.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The host's virtual-memory statistics, as page counts, in the phone's field order.
struct VmStatistics {
    std::uint32_t free_count = 0, active_count = 0, inactive_count = 0, wire_count = 0, zero_fill_count = 0,
                  reactivations = 0, pageins = 0, pageouts = 0, faults = 0, cow_faults = 0, lookups = 0, hits = 0,
                  purgeable_count = 0, purges = 0, speculative_count = 0;
};

class SysUtils {
public:
    // Where the Linux facts come from.
    struct Paths {
        std::string proc = "/proc";
        std::string sys = "/sys";
        std::string fstab = "/etc/fstab";
    };
    static Paths paths();
    static void setPaths(const Paths& paths);

    // "hw.machine": the setting made here, else the bundle setting "DevicePlatform", else "iPhone4,1".
    static std::string platform();
    static void setPlatform(std::string model);  // empty: back to the default
    // The interface the phone calls "en0": the one set here, else "en0" when present, else the
    // first interface (by name) that is not loopback.
    static std::string primaryInterface();
    static void setPrimaryInterface(std::string name);
    // The main screen as the screen class sees it (the UI stand-in installs the real probe).
    struct Screen {
        bool phoneIdiom = true;
        bool present = true;
        double height = 480;
    };
    static void setScreenProbe(std::function<Screen()> probe);
    // Free and total bytes of the file system mounted at a path: statvfs, unless a probe is set
    // (the simulator's fixed device); none when it cannot be read.
    struct FileSystemSpace {
        std::uint64_t freeBytes = 0, totalBytes = 0;
    };
    using FileSystemProbe = std::function<std::optional<FileSystemSpace>(const std::string& mountPoint)>;
    static void setFileSystemProbe(FileSystemProbe probe);
    // Physical memory and the virtual-memory page counts: <proc>/meminfo, unless a probe is set
    // (the simulator's device); none when they cannot be read.
    struct MemoryFigures {
        std::uint64_t totalBytes = 0;
        VmStatistics vm;
    };
    using MemoryProbe = std::function<std::optional<MemoryFigures>()>;
    static void setMemoryProbe(MemoryProbe probe);

    static std::optional<std::string> hostname();
    static std::optional<std::string> localIPAddress();
    static std::string getSysInfoByName(const std::string& name);
    static std::int32_t getSysInfo(unsigned setting);
    static std::uint32_t cpuFrequency();
    static std::uint32_t totalMemory();
    static std::uint32_t userMemory();
    static bool getfreeSpace(std::uint64_t* freeSpace, std::uint64_t* totalSpace);
    static std::uint64_t getMemSize();
    static VmStatistics vm_info();
    static bool getfreeMem(std::uint64_t* freeMem, std::uint64_t* totalMem);
    static bool totalMem(std::uint64_t* total, std::uint64_t* freeMem, std::uint64_t* wired, std::uint64_t* active);
    // Touches at most kFreeUpMemoryCap bytes; see the .cpp.
    static std::uint64_t freeUpMemory();
    static constexpr std::uint64_t kFreeUpMemoryCap = 32ull << 20;
    // Byte counts as the device care screens show them: the number ("%llu" of whole steps up to
    // 1 GiB, "%2.1f" above) and its unit, counted by the same steps ("K", "M", "G", "T", "P", "E";
    // none up to 1024 bytes).
    static std::string readableSize(std::uint64_t bytes);
    static std::string getSize(std::uint64_t bytes);
    static std::string getUint(std::uint64_t bytes);
    static std::optional<std::string> localMacAddress();
    static std::optional<std::string> getBootTime();
    static std::string getIpAddress();
    static bool addSkipBackupAttributeToItemAtPath(const std::string& path);
    static std::string uniqueIdentifier();
    static int screenSize();
    static std::string PhoneNumberFormat(const std::string& number);

    static constexpr std::uint64_t kPageSize = 4096;
    // A count as the 32-bit virtual-memory counters hold it: clipped, never wrapped.
    static std::uint32_t clippedCount(std::uint64_t count);
};

namespace sysutils_detail {
// "Key: value kB" lines of a meminfo file; absent keys are absent.
std::optional<std::uint64_t> meminfoKiB(const std::string& text, const std::string& key);
std::string readFile(const std::string& path);
}  // namespace sysutils_detail
