#include <gtest/gtest.h>
#include <time.h>

#include <memory>

#include "Foundation/Clock.h"
#include "Foundation/ISO8601.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"

using namespace fnd;

namespace {
TimeZone namedZone(const char* name) {
    auto z = TimeZone::named(name);
    EXPECT_TRUE(z.has_value()) << name;
    return z ? *z : TimeZone();
}

// Counts the clock-change notifications while it lives.
struct ClockChanges {
    int count = 0;
    NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        SystemClockDidChangeNotification, [this](const Notification&) { ++count; });
    ~ClockChanges() { NotificationCenter::defaultCenter().removeObserver(token); }
};

class ClockTest : public testing::Test {
protected:
    void SetUp() override { Clock::useVirtual(Date::fromUnix(1394323200)); }  // 2014-03-09 00:00:00 UTC
    void TearDown() override { Clock::useReal(); }
};
}  // namespace

TEST_F(ClockTest, SettingTheClockBackADayIsAClockChangeNotBootTimeGoingBack) {
    ClockChanges changes;
    Clock::advance(100);
    const Date start = Clock::now();
    const double boot = Clock::secondsSinceBoot();
    const double mono = Clock::monotonic();
    EXPECT_DOUBLE_EQ(boot, 100);

    int ticks = 0, delayed = 0;
    auto timer = Timer::scheduledTimer(10, true, [&](Timer&) { ++ticks; });
    RunLoop::main().postAfter(15, [&] { ++delayed; });

    Clock::setWallTime(start.adding(-86400));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(Clock::now(), start.adding(-86400));
    EXPECT_DOUBLE_EQ(Clock::secondsSinceBoot(), boot);
    EXPECT_DOUBLE_EQ(Clock::monotonic(), mono);
    // The timer's next firing is still 10 s away, on the wall clock as well.
    EXPECT_DOUBLE_EQ(timer->fireDate().since(Clock::now()), 10);

    // Timers and delayed calls keep their elapsed-time schedule.
    Clock::advance(20);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(delayed, 1);
    EXPECT_DOUBLE_EQ(Clock::secondsSinceBoot(), boot + 20);
    EXPECT_EQ(Clock::now(), start.adding(-86400 + 20));
    timer->invalidate();

    // Forward again: nothing pending fires early either.
    RunLoop::main().postAfter(5, [&] { ++delayed; });
    Clock::setWallTime(Clock::now().adding(7 * 86400));
    EXPECT_EQ(changes.count, 2);
    Clock::advance(4);
    EXPECT_EQ(delayed, 1);
    Clock::advance(1);
    EXPECT_EQ(delayed, 2);
}

TEST_F(ClockTest, ARebootStartsTimeSinceBootAgainAndARestartOfTheVirtualClockIsABoot) {
    Clock::advance(3600);
    EXPECT_DOUBLE_EQ(Clock::secondsSinceBoot(), 3600);
    const double mono = Clock::monotonic();
    const Date wall = Clock::now();
    Clock::resetBoot();
    EXPECT_DOUBLE_EQ(Clock::secondsSinceBoot(), 0);
    EXPECT_EQ(Clock::now(), wall);
    Clock::advance(2);
    EXPECT_DOUBLE_EQ(Clock::secondsSinceBoot(), 2);

    // A restart at an earlier date is a new boot; the run loops' time base still never goes back.
    Clock::useVirtual(Date{0});
    EXPECT_EQ(Clock::now(), Date{0});
    EXPECT_DOUBLE_EQ(Clock::secondsSinceBoot(), 0);
    EXPECT_GE(Clock::monotonic(), mono + 2);
}

TEST_F(ClockTest, RealClockTakesAWallSettingAndCountsBootTimeFromTheMachine) {
    Clock::useReal();
    ClockChanges changes;
    const Date target = Date::fromUnix(1262304000);  // 2010-01-01
    Clock::setWallTime(target);
    EXPECT_EQ(changes.count, 1);
    EXPECT_NEAR(Clock::now().since(target), 0, 5);
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    EXPECT_NEAR(Clock::secondsSinceBoot(), double(ts.tv_sec) + double(ts.tv_nsec) / 1e9, 5);
    Clock::resetBoot();
    EXPECT_LT(Clock::secondsSinceBoot(), 5);
    // Back to the plain real clock: the setting and the reboot are forgotten.
    Clock::useReal();
    EXPECT_GT(Clock::now(), Date::fromUnix(1500000000));
    EXPECT_NEAR(Clock::secondsSinceBoot(), double(ts.tv_sec) + double(ts.tv_nsec) / 1e9, 5);
}

TEST(ISO8601, ReadsMomentsAndWallTimesInAZone) {
    struct Case {
        const char* text;
        const char* zone;
        const char* expected;  // formatted in the same zone; null: refused
    } cases[] = {
        {"2014-03-09T08:00:00", "America/New_York", "2014-03-09T08:00:00-04:00"},
        {"2014-03-09 08:00", "America/New_York", "2014-03-09T08:00:00-04:00"},
        {"2014-03-08T08:00:00.75", "America/New_York", "2014-03-08T08:00:00-05:00"},
        {"2014-03-09T12:00:00Z", "America/New_York", "2014-03-09T08:00:00-04:00"},
        {"2014-03-09T13:00:00+01:00", "America/New_York", "2014-03-09T08:00:00-04:00"},
        {"2014-03-09T13:00:00+0100", "America/New_York", "2014-03-09T08:00:00-04:00"},
        {"2014-03-09T13:00:00+01", "America/New_York", "2014-03-09T08:00:00-04:00"},
        // Skipped by the spring-forward change: lands after the gap. Repeated in the autumn: the first.
        {"2014-03-09T02:30:00", "America/New_York", "2014-03-09T03:30:00-04:00"},
        {"2014-11-02T01:30:00", "America/New_York", "2014-11-02T01:30:00-04:00"},
        {"2014-03-30T02:30:00", "Europe/Berlin", "2014-03-30T03:30:00+02:00"},
        {"2014-10-26T02:30:00", "Europe/Berlin", "2014-10-26T02:30:00+02:00"},
        {"2012-02-29T23:59:59", "UTC", "2012-02-29T23:59:59+00:00"},
        {"2013-02-29T00:00:00", "UTC", nullptr},
        {"2014-13-01T00:00:00", "UTC", nullptr},
        {"2014-03-09T24:00:00", "UTC", nullptr},
        {"2014-03-09T08:60", "UTC", nullptr},
        {"2014-03-09T08:00:61", "UTC", nullptr},
        {"2014-03-09", "UTC", nullptr},
        {"2014-3-9T08:00", "UTC", nullptr},
        {"2014-03-09T08", "UTC", nullptr},
        {"2014-03-09T08:00:00.", "UTC", nullptr},
        {"2014-03-09T08:00:00+1", "UTC", nullptr},
        {"2014-03-09T08:00:00+01:", "UTC", nullptr},
        {"2014-03-09T08:00:00+24:00", "UTC", nullptr},
        {"2014-03-09T08:00:00 ", "UTC", nullptr},
        {"2014-03-09T08:00:00ZZ", "UTC", nullptr},
        {"0000-01-01T00:00:00", "UTC", nullptr},
        {"", "UTC", nullptr},
        {"tomorrow", "UTC", nullptr},
    };
    for (const Case& c : cases) {
        const TimeZone z = namedZone(c.zone);
        auto d = parseISO8601(c.text, z);
        if (!c.expected) {
            EXPECT_FALSE(d) << c.text;
            continue;
        }
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(formatISO8601(*d, z), c.expected) << c.text;
    }
    EXPECT_DOUBLE_EQ(parseISO8601("2014-03-08T08:00:00.75Z", TimeZone())->unixTime(), 1394265600.75);
    EXPECT_EQ(formatISO8601(Date::fromUnix(1394265600), namedZone("Asia/Kolkata")), "2014-03-08T13:30:00+05:30");
    EXPECT_EQ(formatISO8601(Date::fromUnix(-1), TimeZone()), "1969-12-31T23:59:59+00:00");
    EXPECT_EQ(formatISO8601(Date::fromUnix(-0.5), TimeZone()), "1969-12-31T23:59:59+00:00");
    EXPECT_EQ(formatISO8601(Date{10 - 1e-9}, TimeZone()), "2001-01-01T00:00:10+00:00");
}

// Wherever earlier steps left the clock, work due 0.1 s ahead runs after two moves of 0.05 s, and
// not after one.
TEST_F(ClockTest, SmallStepsReachWorkDueAtTheirSumWhateverTheClocksStartingPoint) {
    for (int earlierTicks : {0, 7, 20, 33}) {
        for (int i = 0; i < earlierTicks; ++i) Clock::advance(0.1);
        int ran = 0;
        RunLoop::main().postAfter(0.1, [&] { ++ran; });
        Clock::advance(0.05);
        EXPECT_EQ(ran, 0) << earlierTicks;
        Clock::advance(0.05);
        EXPECT_EQ(ran, 1) << earlierTicks;
    }
}
