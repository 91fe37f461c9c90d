// The system information screen: its rows, the shares of its bars and its 2-second refresh.
#include "CareFixture.h"
#include "DeviceCare/SystemInfoViewController.h"

namespace {

// Feeds made-up memory, disk and processor figures to the system information screen and reads back
// the texts and bar shares it works out. Each screen test sets its figures first and then opens
// the screen, because the rows are worked out on opening and after that only by updateUI() or the
// timed refresh. Screens opened inside a loop are popped before the next case.
class SystemInfo : public CareTest {
protected:
    std::shared_ptr<SystemInfoViewController> open() { return push(std::make_shared<SystemInfoViewController>()); }
    // A missing row and a row that holds no text give two different marker strings, so a failed
    // comparison tells which of the two happened.
    static std::string text(const SystemInfoViewController& s, const char* key) {
        auto v = s.rowValue(key);
        return v ? v->asString(std::string("(not text)")) : std::string("(no row)");
    }
};

}  // namespace

TEST(SystemInfoSizes, NumberAndUnit) {
    // A size moves to the next unit only while the whole quotient is above 1024: 1024 stays in
    // bytes, and 1 MiB + 1 byte is 1024 whole KiB, so it stays "1024K". Below G the fraction is
    // cut (700,000,000 / 1,048,576 = 667.57, shown as 667); from G up there is one decimal.
    struct Case {
        std::uint64_t bytes;
        const char* shown;
    } cases[] = {{16'000'000'000ull, "14.9G"}, {700'000'000, "667M"}, {1024, "1024"}, {1025, "1K"}, {512 * kMiB, "512M"},
                 {kMiB + 1, "1024K"}, {5 * (kGiB << 10), "5.0T"}, {1ull << 62, "4.0E"}};
    // The disk and memory screens' sizes are the same text.
    for (const Case& c : cases) {
        EXPECT_EQ(SystemInfoViewController::getSize(c.bytes) + SystemInfoViewController::getUint(c.bytes), c.shown) << c.bytes;
        EXPECT_EQ(SysUtils::readableSize(c.bytes), c.shown) << c.bytes;
    }
}

TEST_F(SystemInfo, MemoryBarAndRowsEachInTheirOwnUnit) {
    // The share is the used part of the total: (512 - 130) / 512 = 0.746, shown as 0.75. In the
    // second case 1748 MiB are used, 1.71 GiB, which the used row rounds to "2G" while the total
    // keeps its decimal.
    struct Case {
        std::uint64_t total, available;
        const char *share, *availableRow, *usedRow, *totalRow;
    } cases[] = {
        {512 * kMiB, 130 * kMiB, "0.75", "130M", "382M", "512M"},
        // A total above 1 GiB with less than that free once gave a share below zero.
        {2 * kGiB, 300 * kMiB, "0.85", "300M", "2G", "2.0G"},
    };
    for (const Case& c : cases) {
        memory(c.total, c.available);
        auto s = open();
        const auto& rows = s->listData()[SystemInfoViewController::kMemorySection].asArray();
        EXPECT_EQ(rows[0]["Value"].asString(std::string()), c.share);
        EXPECT_EQ(text(*s, "Available Memory"), c.availableRow);
        EXPECT_EQ(text(*s, "Unavailable Memory"), c.usedRow);
        EXPECT_EQ(text(*s, "Total Memory"), c.totalRow);
        pop();
    }
}

TEST_F(SystemInfo, StorageAndProcessorShares) {
    disk(700'000'000, 16'000'000'000ull);
    // 234 of 1000 ticks are 23.4% and 766 are 76.6%; each is rounded by itself.
    cpuTicks(234, 766);
    auto s = open();
    EXPECT_EQ(text(*s, "Total Storage"), "14.9G");
    EXPECT_EQ(text(*s, "Available Storage"), "667M");
    EXPECT_EQ(text(*s, "CPU Occupation"), "23%");
    EXPECT_EQ(text(*s, "CPU Free Frq"), "77%");
    EXPECT_NEAR(s->listData()[SystemInfoViewController::kStorageSection][0]["Value"].asDouble(), 0.95625, 1e-6);
    render();

    // No total: the bar is empty, not a share that is no number.
    disk(0, 0);
    s->updateUI();
    // The fallback of -1 tells a stored 0 from a value that is missing or no number.
    EXPECT_EQ(s->listData()[SystemInfoViewController::kStorageSection][0]["Value"].asDouble(-1), 0);
}

TEST_F(SystemInfo, AModelWithoutHardwareFactsHasFiveSections) {
    struct Case {
        const char* platform;
        std::size_t sections;
        const char* model;
    } cases[] = {{"iPhone5,2", 7, "iPhone 5"}, {"iPad3,4", 6, "iPad 4"}, {"iPhone99,9", 6, "iPhone"}};
    // The platform decides how many sections there are. An unknown iPhone still gets a model row
    // with the bare family name, and section 0 is counted although it has no rows.
    for (const Case& c : cases) {
        SysUtils::setPlatform(c.platform);
        auto s = open();
        EXPECT_EQ(s->listData().size(), c.sections) << c.platform;
        EXPECT_EQ(text(*s, "Model"), c.model);
        EXPECT_TRUE(s->listData()[0].asArray().empty());
        pop();
    }
    SysUtils::setPlatform("iPhone4,1");
    auto s = open();
    EXPECT_EQ(text(*s, "CPU Model"), "A5 双核 800MHz");
    render();
}

TEST_F(SystemInfo, FiguresAreWorkedOutAgainEveryTwoSecondsWhileShown) {
    memory(512 * kMiB, 130 * kMiB);
    auto s = open();
    memory(512 * kMiB, 200 * kMiB);
    // 1.9 s is just short of the refresh and 2.1 s just past it. After the pop, 4 s would cover
    // two more refreshes, yet the screen, kept alive by s, still holds the old figure.
    driver.wait(1.9);
    EXPECT_EQ(text(*s, "Available Memory"), "130M");
    driver.wait(0.2);
    EXPECT_EQ(text(*s, "Available Memory"), "200M");
    pop();
    EXPECT_FALSE(s->isRefreshing());
    memory(512 * kMiB, 300 * kMiB);
    driver.wait(4);
    EXPECT_EQ(text(*s, "Available Memory"), "200M");
}
