// The system's own files the app reads for its device figures: meminfo, vmstat, stat, fstab, the
// CPU's frequency, the interface's address and byte counters. Each comes from the input after a
// two-byte length; the facts are read from them as the home panel and the traffic recorder do.
#include <cmath>

#include "AppShell/SysUtils.h"
#include "AppShell/UIDevice+IOKit_Extensions.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/IFUtil.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(system_files) {
    const std::string root = fnd::path::join(fnd::Sandbox::tmp(), "system");
    fnd::FileManager::removeItem(root);
    SysUtils::Paths paths{root + "/proc", root + "/sys", root + "/fstab"};
    const std::string net = paths.sys + "/class/net/en0";
    for (const std::string& folder : {paths.proc, paths.sys + "/devices/system/cpu/cpu0/cpufreq", net + "/statistics"})
        fnd::FileManager::createDirectory(folder);
    fuzz::Input in(data, size);
    for (const std::string& file : {paths.proc + "/meminfo", paths.proc + "/vmstat", paths.proc + "/stat", paths.fstab,
                                    paths.sys + "/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", net + "/address",
                                    net + "/statistics/rx_bytes", net + "/statistics/tx_bytes"})
        fnd::FileManager::writeFile(file, in.bytes(in.u16()), false);
    SysUtils::setPaths(paths);
    SysUtils::setPrimaryInterface("en0");
    // Mount points come from the file: none of them is asked of the machine's own file systems.
    SysUtils::setFileSystemProbe([](const std::string&) { return SysUtils::FileSystemSpace{1 << 20, 1 << 30}; });

    for (unsigned setting : {5u, 6u, 15u}) SysUtils::getSysInfo(setting);
    std::uint64_t a = 0, b = 0, c = 0, d = 0;
    SysUtils::totalMem(&a, &b, &c, &d);
    SysUtils::getfreeMem(&a, &b);
    SysUtils::getfreeSpace(&a, &b);
    SysUtils::localMacAddress();
    SysUtils::getBootTime();
    resetCpuUsageSample();
    for (int i = 0; i < 2; ++i) {
        const float use = cpuUsagePercent();
        if (!(use >= 0 && use <= 1)) __builtin_trap();
    }
    if (std::isnan(availableMemory())) __builtin_trap();
    IFUtil::sharedObject().interfaceCounters();

    SysUtils::setFileSystemProbe(nullptr);
    SysUtils::setPaths(SysUtils::Paths{});
    return 0;
}
