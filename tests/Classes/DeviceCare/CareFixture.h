#pragma once
// The device care tools' screens over a device whose memory, storage, processes and processor
// load the test sets: memory as total, available, wired and active bytes; storage as the one data
// partition of an fstab; processes and processor ticks as a proc folder of the sandbox.
#include <fstream>
#include <string>
#include <vector>

#include "AppShell/Configuration.h"
#include "AppShell/SysUtils.h"
#include "AppShell/UIDevice+IOKit_Extensions.h"
#include "DeviceCare/DeviceCareHost.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "ScreenFixture.h"

constexpr std::uint64_t kMiB = 1ull << 20, kGiB = 1ull << 30;

class CareTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        DeviceCareHost::reset();
        proc_ = fnd::Sandbox::tmp() + "/proc";
        fnd::FileManager::createDirectory(proc_, true);
        fstab_ = fnd::Sandbox::tmp() + "/fstab";
        std::ofstream(fstab_) << "/dev/disk0s1s2 /private/var hfs rw 0 2\n";
        SysUtils::setPaths({proc_, fnd::Sandbox::tmp() + "/sys", fstab_});
        memory(512 * kMiB, 200 * kMiB, 64 * kMiB, 150 * kMiB);
        disk(8 * kGiB, 16 * kGiB);
        resetCpuUsageSample();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        SysUtils::setMemoryProbe(nullptr);
        SysUtils::setFileSystemProbe(nullptr);
        SysUtils::setPaths({});
        DeviceCareHost::reset();
    }
    // Memory from now on: available is free plus inactive, all of it free here.
    static void memory(std::uint64_t total, std::uint64_t available, std::uint64_t wired = 0, std::uint64_t active = 0) {
        SysUtils::MemoryFigures m;
        m.totalBytes = total;
        m.vm.free_count = std::uint32_t(available / SysUtils::kPageSize);
        m.vm.wire_count = std::uint32_t(wired / SysUtils::kPageSize);
        m.vm.active_count = std::uint32_t(active / SysUtils::kPageSize);
        SysUtils::setMemoryProbe([m] { return std::optional<SysUtils::MemoryFigures>(m); });
    }
    static void disk(std::uint64_t freeBytes, std::uint64_t totalBytes) {
        SysUtils::setFileSystemProbe([=](const std::string& at) -> std::optional<SysUtils::FileSystemSpace> {
            if (at != "/private/var") return std::nullopt;
            return SysUtils::FileSystemSpace{freeBytes, totalBytes};
        });
    }
    // Running processes with these names.
    void processes(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string dir = proc_ + "/" + std::to_string(100 + i);
            fnd::FileManager::createDirectory(dir, true);
            std::ofstream(dir + "/stat") << (100 + i) << " (" << names[i] << ") S 1 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 100 0 0\n";
        }
    }
    // The processor's ticks since boot: busy (user) and idle, on one processor.
    void cpuTicks(long busy, long idle) {
        std::ofstream(proc_ + "/stat") << "cpu  " << busy << " 0 0 " << idle << " 0 0 0 0 0 0\ncpu0 " << busy << " 0 0 " << idle
                                       << " 0 0 0 0 0 0\nbtime 1391185815\n";
    }

    std::string proc_, fstab_;
};
