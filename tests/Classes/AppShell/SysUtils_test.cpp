/*
 * Checks the device queries for memory, CPU, boot time, disk, network identity and screen, along
 * with the size and phone number formatters. Most system queries read small text files that a
 * fixture places in the sandbox, so expected figures can be worked out by hand. Paths, platform,
 * primary interface and the last CPU sample are shared by the whole process, so the fixture sets
 * or clears them around each test. Tests that install a probe or a time zone undo that themselves.
 * The traffic test at the end reads the real machine instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppShell/NetWorkUtil.h"
#include "AppShell/SysUtils.h"
#include "AppShell/UIDevice+IOKit_Extensions.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"
#include "support/Fixtures.h"

namespace {
// Replaces the content of an existing file. The temporary stream is closed at the end of its
// statement, so the text is on disk before the next query reads it.
void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A fake /proc and /sys in the test's sandbox.
class FakeProc : public testing::Test {
protected:
    SysUtils::Paths paths;
    // Only meminfo exists at the start; a test that needs stat, fstab or interface addresses
    // writes them first. The CPU sample is cleared because the next reading would otherwise be a
    // difference from another test's figures.
    void SetUp() override {
        paths.proc = fnd::Sandbox::tmp() + "/proc";
        paths.sys = fnd::Sandbox::tmp() + "/sys";
        paths.fstab = fnd::Sandbox::tmp() + "/fstab";
        std::filesystem::create_directories(paths.proc);
        std::filesystem::copy_file(fixturePath("runloop/proc/meminfo"), paths.proc + "/meminfo");
        SysUtils::setPaths(paths);
        resetCpuUsageSample();
    }
    void TearDown() override {
        SysUtils::setPaths(SysUtils::Paths{});
        SysUtils::setPlatform("");
        SysUtils::setPrimaryInterface("");
        resetCpuUsageSample();
    }
};
}  // namespace

// The cases sit on both sides of each change of unit. 1049600 is 1025 × 1024 and the first size
// shown in M, one byte after the last "1024K". From G upwards there is one decimal: 3 × 2^29 is
// 1.5 × 2^30, hence "1.5G".
TEST(SysUtils, ReadableSize) {
    struct Case {
        std::uint64_t bytes;
        const char* readable;
        const char* unit;
    } cases[] = {
        {0, "0", ""},
        {1024, "1024", ""},
        {1025, "1K", "K"},
        {1048576, "1024K", "K"},
        {1048577, "1024K", "K"},  // the unit counts the same steps as the number (not "1024M")
        {1049599, "1024K", "K"},
        {1049600, "1M", "M"},
        {1ull << 30, "1024M", "M"},
        {(1ull << 30) + 1, "1.0G", "G"},
        {3ull << 29, "1.5G", "G"},
        {1ull << 40, "1024.0G", "G"},
        {(1ull << 40) + (1ull << 39), "1.5T", "T"},  // past the phone's table: terabytes get their unit
        {5ull << 50, "5.0P", "P"},
        {1ull << 62, "4.0E", "E"},
        {~0ull, "16.0E", "E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SysUtils::readableSize(c.bytes), c.readable) << c.bytes;
        EXPECT_EQ(SysUtils::getUint(c.bytes), c.unit) << c.bytes;
        // Number and unit are also available separately, and joined they must give the same text.
        EXPECT_EQ(SysUtils::getSize(c.bytes) + SysUtils::getUint(c.bytes), c.readable);
    }
}

TEST(SysUtils, PhoneNumberFormat) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"+86 138-0013-8000", "13800138000"},
        {"0086 13800138000", "13800138000"},
        {"17951 13800138000", "13800138000"},
        {"+8617951138001", "17951138001"},  // only the first matching prefix goes
        {"(010) 6552 9988", "01065529988"},
        {"19312345", "12345"},
        {"*#06#", "*#06#"},
        {"a?b+c", "?+"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SysUtils::PhoneNumberFormat(c.in), c.out) << c.in;
    // Input is cut to 63 characters. Of the 73 in the second case, 193 and 60 sevens survive the
    // cut, and removing the prefix leaves 60; the other order would leave 63.
    std::string longNumber(100, '5');
    EXPECT_EQ(SysUtils::PhoneNumberFormat(longNumber), std::string(63, '5'));
    // The cut comes before the prefix removal.
    EXPECT_EQ(SysUtils::PhoneNumberFormat("193" + std::string(70, '7')), std::string(60, '7'));
}

TEST_F(FakeProc, MemoryFiguresFromMeminfo) {
    EXPECT_EQ(SysUtils::getMemSize(), 2048000ull * 1024);
    VmStatistics v = SysUtils::vm_info();
    // Counts are in pages of 4 kB: 409600 kB free makes 102400 pages.
    EXPECT_EQ(v.free_count, 409600u / 4);
    EXPECT_EQ(v.inactive_count, 204800u / 4);
    std::uint64_t total = 0, freeMem = 0, wired = 0, active = 0;
    EXPECT_TRUE(SysUtils::totalMem(&total, &freeMem, &wired, &active));
    EXPECT_EQ(total, 2048000ull * 1024);
    // Free memory here includes the inactive part, 614400 kB or 600 MiB, whereas availableMemory()
    // below counts the free part alone.
    EXPECT_EQ(freeMem, (409600ull + 204800) * 1024);
    EXPECT_EQ(wired, 40960ull * 1024);
    EXPECT_EQ(active, 512000ull * 1024);
    EXPECT_DOUBLE_EQ(availableMemory(), 400.0);  // 409600 kB free = 400 MiB

    // Without the file each query has its own failure value: all bits set, 2147483647 or zero.
    std::filesystem::remove(paths.proc + "/meminfo");
    EXPECT_EQ(SysUtils::getMemSize(), ~std::uint64_t(0));
    EXPECT_DOUBLE_EQ(availableMemory(), 2147483647.0);
    EXPECT_EQ(SysUtils::freeUpMemory(), 0u);
}

TEST_F(FakeProc, FreeUpMemoryIsCappedAndFollowsTheModelLimit) {
    // free + inactive = 600 MiB; half the memory is ~1000 MiB.
    SysUtils::setPlatform("iPhone4,1");  // limit 0.9 × half: above 600 MiB, so it runs, capped
    EXPECT_EQ(SysUtils::freeUpMemory(), SysUtils::kFreeUpMemoryCap);
    SysUtils::setPlatform("iPhone2,1");  // limit 0.5 × half = 500 MiB: nothing to do
    EXPECT_EQ(SysUtils::freeUpMemory(), 0u);
}

TEST_F(FakeProc, CpuFractionFromStatSamples) {
    writeText(paths.proc + "/stat", "cpu  300 0 100 600 0\ncpu0 100 0 50 350 0\ncpu1 200 0 50 250 0\nbtime 1391185815\n");
    // With no earlier sample the totals themselves count: 150 of 500 on the first core and 250 of
    // 500 on the second.
    EXPECT_FLOAT_EQ(cpuUsagePercent(), 400.0f / 1000.0f);  // since boot
    // The summary line is now useless on purpose, so the answer must come from the per-core lines.
    // The first core gained 50 + 10 + 0 in use and 40 idle, the second 60 + 0 + 20 and 20.
    writeText(paths.proc + "/stat", "cpu  0\ncpu0 150 10 50 390 0\ncpu1 260 0 70 270 0\n");
    // in use: (60 + 80) of (60 + 40 + 80 + 20)
    EXPECT_FLOAT_EQ(cpuUsagePercent(), 140.0f / 200.0f);
    // Equal samples leave a total of zero, which must give 0 and not a division by zero.
    EXPECT_FLOAT_EQ(cpuUsagePercent(), 0.0f);  // nothing moved
    std::filesystem::remove(paths.proc + "/stat");
    EXPECT_FLOAT_EQ(cpuUsagePercent(), 0.0f);
}

TEST_F(FakeProc, BootTimeInTheDeviceZone) {
    writeText(paths.proc + "/stat", "cpu 1 2 3 4\nbtime 1391185815\n");  // 2014-01-31 16:30:15 UTC
    fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
    // Eight hours ahead of UTC moves the time into the next day. Month and day are not padded, the
    // time is.
    EXPECT_EQ(SysUtils::getBootTime().value_or("none"), "2014-2-1 00:30:15");
    // Times no boot can have (they once overflowed the calendar) read as none.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1970-1-1 08:00:00"},
        {"253402271999", "9999-12-31 23:59:59"},
        {"253402300800", "none"},
        {"9223372036854775807", "none"},
        {"-1", "none"},
    };
    // 253402271999 plus the zone's 28800 seconds is the last second of the year 9999, the latest
    // time shown here.
    for (const auto& [btime, shown] : cases) {
        writeText(paths.proc + "/stat", std::string("btime ") + btime + "\n");
        EXPECT_EQ(SysUtils::getBootTime().value_or("none"), shown) << btime;
    }
    // The fixture's TearDown does not restore the zone, so it is done here.
    fnd::TimeZone::resetToMachineZone();
    std::filesystem::remove(paths.proc + "/stat");
    EXPECT_FALSE(SysUtils::getBootTime().has_value());
}

TEST_F(FakeProc, DiskSpaceFromFstab) {
    // Starting from 1 shows that the call really writes the zeros.
    std::uint64_t f = 1, t = 1;
    EXPECT_TRUE(SysUtils::getfreeSpace(&f, &t));  // no fstab
    EXPECT_EQ(f, 0u);
    EXPECT_EQ(t, 0u);
    // "/" and short mount points do not count; unreadable ones are skipped.
    writeText(paths.fstab, "/dev/a / ext4 defaults\n/dev/b " + fnd::Sandbox::root() + " ext4\n/dev/c /nonexistent-mount x\n#\n");
    EXPECT_TRUE(SysUtils::getfreeSpace(&f, &t));
    EXPECT_GT(t, 0u);
    EXPECT_LE(f, t);

    // A fixed device answers for its mount points instead of the machine's file systems.
    SysUtils::setFileSystemProbe([](const std::string& mountPoint) -> std::optional<SysUtils::FileSystemSpace> {
        // Only this mount point gets an answer, so the totals must be exactly its 3 and 10.
        if (mountPoint == "/nonexistent-mount") return SysUtils::FileSystemSpace{3, 10};
        return std::nullopt;
    });
    EXPECT_TRUE(SysUtils::getfreeSpace(&f, &t));
    SysUtils::setFileSystemProbe(nullptr);
    EXPECT_EQ(f, 3u);
    EXPECT_EQ(t, 10u);
}

TEST_F(FakeProc, MacAddressIdentifierAndPlatform) {
    writeText(paths.sys + "/class/net/lo/address", "00:00:00:00:00:00\n");
    writeText(paths.sys + "/class/net/wlp2s0/address", "a4:5e:60:0b:1c:ff\n");
    EXPECT_EQ(SysUtils::primaryInterface(), "wlp2s0");
    EXPECT_EQ(SysUtils::localMacAddress().value_or(""), "A4:5E:60:0B:1C:FF");
    std::string id = SysUtils::uniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, SysUtils::uniqueIdentifier());

    // The length tells the two sources apart: 32 characters with an address, 36 for the stored
    // UUID.
    SysUtils::setPrimaryInterface("en0");  // no such interface: the stored UUID, made once
    EXPECT_FALSE(SysUtils::localMacAddress().has_value());
    std::string uuid = SysUtils::uniqueIdentifier();
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_EQ(uuid, SysUtils::uniqueIdentifier());

    EXPECT_EQ(SysUtils::platform(), "iPhone4,1");
    SysUtils::setPlatform("iPhone5,2");
    EXPECT_EQ(SysUtils::getSysInfoByName("hw.machine"), "iPhone5,2");
}

TEST(SysUtils, ScreenClass) {
    struct Case {
        SysUtils::Screen screen;
        int expected;
    } cases[] = {{{true, true, 568}, 1}, {{true, true, 480}, 0}, {{false, true, 568}, 0}, {{true, false, 568}, 0}};
    for (const Case& c : cases) {
        // The probe holds its own copy of the screen because the last one stays installed after
        // the loop, until it is reset below.
        SysUtils::setScreenProbe([s = c.screen] { return s; });
        EXPECT_EQ(SysUtils::screenSize(), c.expected);
    }
    SysUtils::setScreenProbe(nullptr);
}

TEST(NetWorkUtil, CountersOfTheMachinesInterfaces) {
    auto info = NetWorkUtil::getWifiTrafficInfo();
    ASSERT_TRUE(info.has_value());
    for (const char* k : {"WIFIIBytes", "WIFIOBytes", "CellularIBytes", "CellularOBytes"})
        EXPECT_TRUE((*info)[k].isInteger()) << k;
    // Compare with the kernel's own counters of the Wi-Fi-named interfaces that are up.
    std::uint32_t expectedIn = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        std::string name = e.path().filename();
        // rfind with position 0 returns 0 when the name starts with the prefix, so the interface
        // is skipped only if none of the three match.
        if (name.rfind("en", 0) && name.rfind("wl", 0) && name.rfind("eth", 0)) continue;
        std::ifstream flags(e.path() / "flags");
        unsigned long f = 0;
        flags >> std::hex >> f;
        // Bit 0 of the flags means the interface is up.
        if (!(f & 0x1)) continue;
        std::uint64_t rx = 0;
        std::ifstream(e.path() / "statistics/rx_bytes") >> rx;
        // The sum is kept to 32 bits and wraps like the reported counter, so both stay comparable
        // on a machine with much traffic.
        expectedIn += std::uint32_t(rx);
    }
    // The counters move while the test runs, but not by more than a few megabytes.
    auto got = std::uint32_t((*info)["WIFIIBytes"].asInt());
    // Adding 2^22 turns a difference between -4 MiB and +4 MiB into 0 to 2^23, so one unsigned
    // comparison covers both directions. A reading 1000 bytes below the expected one gives 4193304
    // and passes.
    EXPECT_LE(got - expectedIn + (1u << 22), 1u << 23) << got << " vs " << expectedIn;
}
