#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "TrafficFixture.h"

namespace {
class IFUtilTest : public TrafficTest {};
}  // namespace

TEST_F(IFUtilTest, BillingMonthsStartOnTheBillingDayOrTheShorterMonthsLastDay) {
    IFUtil& u = IFUtil::sharedObject();
    struct Case {
        unsigned day;
        fnd::Date when, start, next;
    } cases[] = {
        {31, at(2023, 3, 15), at(2023, 2, 28), at(2023, 3, 31)},
        {31, at(2023, 4, 30), at(2023, 4, 30), at(2023, 5, 31)},
        {31, at(2023, 1, 31, 12), at(2023, 1, 31), at(2023, 2, 28)},
        {30, at(2023, 3, 1), at(2023, 2, 28), at(2023, 3, 30)},
        {29, at(2024, 3, 1), at(2024, 2, 29), at(2024, 3, 29)},  // leap year
        {1, at(2023, 7, 17, 9), at(2023, 7, 1), at(2023, 8, 1)},
        {15, at(2023, 6, 14, 23, 59), at(2023, 5, 15), at(2023, 6, 15)},
        {15, at(2023, 6, 15), at(2023, 6, 15), at(2023, 7, 15)},
        {15, at(2024, 1, 3), at(2023, 12, 15), at(2024, 1, 15)},  // across the year
    };
    for (const Case& c : cases) {
        fnd::Date start = u.dateOfContractDayThisMonth(c.day, c.when);
        EXPECT_EQ(start, c.start) << "day " << c.day << " at " << c.when.unixTime();
        EXPECT_EQ(u.dateOfContractDayNextMonth(c.day, start), c.next) << "day " << c.day << " at " << c.when.unixTime();
    }
    EXPECT_EQ(u.dateByNextMonth(at(2023, 1, 31)), at(2023, 2, 28));
    EXPECT_EQ(u.dateByPrevMonth(at(2023, 3, 31)), at(2023, 2, 28));
    EXPECT_EQ(u.lastDayOfThisMonth(at(2024, 2, 10, 13)), at(2024, 2, 29));
    EXPECT_EQ(u.dateByHour(at(2023, 6, 1, 9, 40)), at(2023, 6, 1, 9));
}

// Where the clock springs forward at midnight (Santiago, 2024-09-08 00:00 -> 01:00) the day
// begins at 01:00 and the next one at 00:00 again: a day start steps to the other day's start.
TEST_F(IFUtilTest, DayStartsAreCalendarDaysWhateverHourTheyBeginAt) {
    zone = "America/Santiago";
    SetUp();
    IFUtil& u = IFUtil::sharedObject();
    const fnd::Date sep8 = u.dateByDay(at(2024, 9, 8, 12));
    ASSERT_EQ(sep8, at(2024, 9, 8, 1));
    EXPECT_EQ(u.dateByNextDay(sep8), at(2024, 9, 9));
    EXPECT_EQ(u.dateByNextDay(at(2024, 9, 7)), sep8);
    EXPECT_EQ(u.dateByPrevDay(at(2024, 9, 9)), sep8);
    EXPECT_EQ(u.dateByPrevDay(sep8), at(2024, 9, 7));
    EXPECT_EQ(u.dateByNextDay(at(2024, 9, 8, 12)), at(2024, 9, 9, 12));  // any other moment keeps its wall time
    EXPECT_EQ(u.lastDayOfThisMonth(at(2024, 9, 20)), at(2024, 9, 30));
}

// The boot moment is now less the seconds since boot, to the second; a daylight-saving offset
// between then and now does not move it.
TEST_F(IFUtilTest, BootMomentFromTheSecondsSinceBoot) {
    zone = "Europe/Berlin";
    SetUp();
    IFUtil& u = IFUtil::sharedObject();
    setNow(at(2023, 7, 1, 12).adding(0.75));
    bootAtDate(at(2023, 1, 10, 8));  // winter time then, summer time now
    EXPECT_EQ(u.bootTime(), at(2023, 1, 10, 8));
    EXPECT_EQ(u.bootTimet(), long(at(2023, 1, 10, 8).unixTime()));
    EXPECT_EQ(u.secondsSinceBoot(), std::int64_t(at(2023, 7, 1, 12).since(at(2023, 1, 10, 8))));

    bootAt.reset();  // unreadable
    EXPECT_EQ(u.bootTimet(), 0);
    EXPECT_EQ(u.secondsSinceBoot(), std::int64_t(at(2023, 7, 1, 12).unixTime()));

    // The default source on the virtual clock: time since its first reading.
    IFUtil::setBootSecondsSource(nullptr);
    auto first = IFUtil::bootSeconds();
    fnd::Clock::advance(90);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(*IFUtil::bootSeconds() - *first, 90);
}

TEST_F(IFUtilTest, CountersOfWiFiAndMobileInterfacesTakenAsThirtyTwoBits) {
    setCounters("wl0", 10, 4294967295u);
    setCounters("wl1", 20, 1);
    setCounters("ww0", (1ull << 32) + 5, 7);  // Linux's 64-bit counter, read as the phone's 32 bits
    setCounters("lo", 1000, 1000);
    setCounters("docker0", 1000, 1000);
    setCounters("eth0", 1, 1);
    ASSERT_TRUE(fnd::FileManager::writeFile(sys + "/class/net/eth0/statistics/tx_bytes", std::string_view("12ab\n")));
    auto readings = IFUtil::sharedObject().interfaceCounters();
    ASSERT_TRUE(readings);
    std::vector<std::string> names;
    for (const auto& r : *readings) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"wl0", "wl1", "ww0"}));  // eth0's garbled file leaves it out

    std::uint32_t wifiSent = 0, wifiReceived = 0, wwanSent = 0, wwanReceived = 0;
    IFUtil::sharedObject().getWiFiSent(&wifiSent, &wifiReceived, &wwanSent, &wwanReceived);
    EXPECT_EQ(wifiSent, 0u);  // 4,294,967,295 + 1 wraps
    EXPECT_EQ(wifiReceived, 30u);
    EXPECT_EQ(wwanReceived, 5u);
    EXPECT_EQ(wwanSent, 7u);

    SysUtils::Paths p = SysUtils::paths();
    p.sys = sys + "/missing";
    SysUtils::setPaths(p);
    EXPECT_FALSE(IFUtil::sharedObject().interfaceCounters());
}

TEST(IFUtilParse, CounterFileText) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"0\n", 0}, {"1234", 1234}, {"18446744073709551615\n", UINT64_MAX}, {"18446744073709551616", std::nullopt},
        {"", std::nullopt}, {"\n", std::nullopt}, {"-1", std::nullopt}, {" 12", std::nullopt}, {"12 34", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(IFUtil::parseCounter(c.text), c.value) << c.text;
}

// iproute2 reads the same kernel counters through netlink: between two readings of ours its
// figures lie, whatever traffic the machine has meanwhile.
TEST(IFUtilPeer, CountersAgreeWithIproute2) {
    IFUtil& u = IFUtil::sharedObject();
    auto before = u.interfaceCounters();
    ASSERT_TRUE(before);
    if (before->empty()) GTEST_SKIP() << "no Wi-Fi or mobile interface on this machine";
    std::string out;
    if (FILE* p = popen("ip -s -j link 2>/dev/null", "r")) {
        std::array<char, 4096> buf;
        for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
        pclose(p);
    }
    auto after = u.interfaceCounters();
    ASSERT_FALSE(out.empty()) << "ip from iproute2 is needed (scripts/install-deps)";
    auto links = nlohmann::json::parse(out);
    int compared = 0;
    for (const auto& b : *before) {
        for (const auto& link : links) {
            if (link.value("ifname", "") != b.name || !link.contains("stats64")) continue;
            auto a = std::find_if(after->begin(), after->end(), [&](const auto& x) { return x.name == b.name; });
            ASSERT_NE(a, after->end());
            auto rx = std::uint32_t(link["stats64"]["rx"]["bytes"].get<std::uint64_t>());
            auto tx = std::uint32_t(link["stats64"]["tx"]["bytes"].get<std::uint64_t>());
            // Differences modulo 2^32, as the counters wrap.
            EXPECT_LE(std::uint32_t(rx - b.received), std::uint32_t(a->received - b.received)) << b.name;
            EXPECT_LE(std::uint32_t(tx - b.sent), std::uint32_t(a->sent - b.sent)) << b.name;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}
