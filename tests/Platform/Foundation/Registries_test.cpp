/*
 * Checks local notifications and background tasks against a virtual clock, so that weeks of
 * waiting pass at once. A test hands a notification to the registry, Clock::advance() moves the
 * time, and the delivery handler records what came. Notifications that carry a time zone follow
 * the wall clock, those without one stay at an absolute moment, and the two are compared when the
 * clock is set or the zone changes. Clock, zone, sandbox and registry are process-wide state, so a
 * test sets the zone and the clock before it builds dates from them.
 */
#include <gtest/gtest.h>

#include "Foundation/BackgroundTaskRegistry.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/ISO8601.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/Sandbox.h"
#include "Foundation/RunLoop.h"

using namespace fnd;

namespace {
// Starts from one fixed moment in one fixed zone, so that no expected date depends on the machine
// the tests run on.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::useVirtual(Date{412878615.0});  // 2014-01-31 16:30:15 UTC
        TimeZone::setDefaultTimeZone(*TimeZone::named("Asia/Shanghai"));
    }
    void TearDown() override { TimeZone::resetToMachineZone(); }
};
}  // namespace

TEST_F(RegistryTest, ScheduledNotificationsFireOnTheClockAndMonthlyRepeatsClamp) {
    std::vector<std::string> got;
    LocalNotificationRegistry::setDeliveryHandler([&](const LocalNotification& n) { got.push_back(n.alertBody); });
    Calendar cal;
    DateComponents c;
    // The clock stands at 00:30:15 on 1 February in Shanghai (UTC+8), so this date lies 16 h 30
    // min 15 s back when it is scheduled.
    c.year = 2014, c.month = 1, c.day = 31, c.hour = 8;  // already passed today in Shanghai
    LocalNotification monthly;
    monthly.fireDate = cal.dateFromComponents(c);
    monthly.repeatInterval = CalendarUnit::Month;
    monthly.alertBody = "month";
    monthly.userInfo.set("key", "local_at_yuejieri");
    LocalNotificationRegistry::schedule(monthly);
    LocalNotification once;
    once.fireDate = Clock::now().adding(5);
    once.alertBody = "once";
    auto onceId = LocalNotificationRegistry::schedule(once);
    ASSERT_EQ(LocalNotificationRegistry::scheduled().size(), 2u);

    // Advancing by zero moves no time but still delivers whatever is already due.
    Clock::advance(0);
    EXPECT_EQ(got, std::vector<std::string>{"month"});  // a past date is delivered at once
    auto pending = LocalNotificationRegistry::scheduled();
    ASSERT_EQ(pending.size(), 2u);
    // The repeat of 31 January is clamped to the last day of February. It stays at index 0
    // although "once" is due sooner, so the list is not sorted by fire date.
    DateComponents next = cal.components(*pending[0].fireDate);
    EXPECT_EQ(next.month, 2);
    EXPECT_EQ(next.day, 28);
    EXPECT_EQ(next.hour, 8);

    Clock::advance(5);
    EXPECT_EQ(got.back(), "once");
    EXPECT_FALSE(LocalNotificationRegistry::cancel(onceId));  // already fired
    EXPECT_EQ(LocalNotificationRegistry::scheduled().size(), 1u);

    // This goes from 1 February to 4 March and passes 28 February 08:00 once, which makes the
    // third delivery after "month" and "once".
    Clock::advance(31 * 86400.0);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(LocalNotificationRegistry::delivered().back().userInfo["key"].asString(), "local_at_yuejieri");
    LocalNotificationRegistry::cancelAll();
    // Long enough to pass at least two more monthly dates, so a repeat that survived cancelAll()
    // would raise the count.
    Clock::advance(62 * 86400.0);
    EXPECT_EQ(got.size(), 3u);
}

namespace {
// Each delivery with the wall time it came at, in the device's zone.
struct Deliveries {
    std::vector<std::string> got;
    Deliveries() {
        LocalNotificationRegistry::setDeliveryHandler([this](const LocalNotification& n) {
            got.push_back(n.alertBody + " " + formatISO8601(Clock::now(), TimeZone::systemTimeZone()));
        });
    }
    // The handler captures this, so it must be removed before the object goes, or a later delivery
    // would write into a destroyed vector.
    ~Deliveries() { LocalNotificationRegistry::setDeliveryHandler(nullptr); }
};

// Setting timeZone is what ties the notification to the wall clock. The zone is read at the call,
// so the system zone must be set first.
LocalNotification wallClock(const std::string& body, Date at, CalendarUnit repeat = CalendarUnit::None) {
    LocalNotification n;
    n.alertBody = body;
    n.fireDate = at;
    n.timeZone = TimeZone::systemTimeZone();
    n.repeatInterval = repeat;
    return n;
}
}  // namespace

TEST_F(RegistryTest, DailyWallClockNotificationsKeepTheirLocalTimeAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* dayBefore;  // 00:00 local of the day before the change
        // In spring the shifted delivery does not stick: New York gives 03:30 on 9 March and 02:30
        // again on the 10th. In autumn only Berlin repeats 02:30; New York repeats the hour from
        // 01:00, so its 02:30 on 2 November comes once, at -05:00.
        std::vector<std::string> expected;
    } cases[] = {
        {"America/New_York", "2014-03-08T00:00:00",
         {"half-two 2014-03-08T02:30:00-05:00", "eight 2014-03-08T08:00:00-05:00", "half-two 2014-03-09T03:30:00-04:00",
          "eight 2014-03-09T08:00:00-04:00", "half-two 2014-03-10T02:30:00-04:00", "eight 2014-03-10T08:00:00-04:00"}},
        {"America/New_York", "2014-11-01T00:00:00",
         {"half-two 2014-11-01T02:30:00-04:00", "eight 2014-11-01T08:00:00-04:00", "half-two 2014-11-02T02:30:00-05:00",
          "eight 2014-11-02T08:00:00-05:00", "half-two 2014-11-03T02:30:00-05:00", "eight 2014-11-03T08:00:00-05:00"}},
        {"Europe/Berlin", "2014-03-29T00:00:00",
         {"half-two 2014-03-29T02:30:00+01:00", "eight 2014-03-29T08:00:00+01:00", "half-two 2014-03-30T03:30:00+02:00",
          "eight 2014-03-30T08:00:00+02:00", "half-two 2014-03-31T02:30:00+02:00", "eight 2014-03-31T08:00:00+02:00"}},
        {"Europe/Berlin", "2014-10-25T00:00:00",
         {"half-two 2014-10-25T02:30:00+02:00", "eight 2014-10-25T08:00:00+02:00", "half-two 2014-10-26T02:30:00+02:00",
          "eight 2014-10-26T08:00:00+01:00", "half-two 2014-10-27T02:30:00+01:00", "eight 2014-10-27T08:00:00+01:00"}},
    };
    for (const Case& c : cases) {
        TimeZone::setSystemTimeZone(*TimeZone::named(c.zone));
        const Date start = *parseISO8601(c.dayBefore, TimeZone::systemTimeZone());
        Clock::useVirtual(start);
        // The daily repeats of the previous case are still pending and would otherwise be
        // delivered into this one.
        LocalNotificationRegistry::reset();
        Deliveries d;
        // The start is midnight of the day before the change, so eight elapsed hours are 08:00
        // local. It is scheduled before "half-two" but expected after it, since deliveries follow
        // the due time.
        LocalNotificationRegistry::schedule(wallClock("eight", start.adding(8 * 3600), CalendarUnit::Day));
        // On the day of the change 02:30 falls into the spring gap (it fires once the gap is over)
        // or the autumn overlap (it fires at the first 02:30).
        LocalNotificationRegistry::schedule(wallClock("half-two", start.adding(2.5 * 3600), CalendarUnit::Day));
        // In spring these 72 hours end at 01:00 on the fourth day, before the next 02:30; in
        // autumn they end at 23:00 on the third. Either way there are six deliveries.
        for (int hour = 0; hour < 3 * 24; ++hour) Clock::advance(3600);  // as a script's waits do
        EXPECT_EQ(d.got, c.expected) << c.zone << " " << c.dayBefore;
    }
}

TEST_F(RegistryTest, SettingTheClockOrMovingZoneMovesWallClockNotificationsAlong) {
    TimeZone::setSystemTimeZone(*TimeZone::named("Europe/Berlin"));
    Clock::useVirtual(*parseISO8601("2014-06-01T12:00:00", TimeZone::systemTimeZone()));
    Deliveries d;
    const Date inAnHour = Clock::now().adding(3600);
    LocalNotificationRegistry::schedule(wallClock("wall", inAnHour));
    // Without a timeZone the fire date is a fixed moment that no change of zone moves.
    LocalNotification absolute;
    absolute.alertBody = "absolute";
    absolute.fireDate = inAnHour;
    LocalNotificationRegistry::schedule(absolute);

    // Set back a day: both are a day and an hour away now, by the wall clock.
    Clock::setWallTime(Clock::now().adding(-86400));
    // It is now 14:00 on 31 May. Had the notifications counted elapsed time from scheduling, both
    // would have fired an hour ago.
    Clock::advance(2 * 3600);
    EXPECT_TRUE(d.got.empty());
    Clock::advance(23 * 3600);
    EXPECT_EQ(d.got, (std::vector<std::string>{"wall 2014-06-01T13:00:00+02:00", "absolute 2014-06-01T13:00:00+02:00"}));

    // Moving to New York: 20:00 wall time is six hours later there; the absolute moment stays.
    d.got.clear();
    const Date evening = *parseISO8601("2014-06-01T20:00:00", TimeZone::systemTimeZone());
    LocalNotificationRegistry::schedule(wallClock("wall", evening));
    absolute.fireDate = evening;
    LocalNotificationRegistry::schedule(absolute);
    TimeZone::setSystemTimeZone(*TimeZone::named("America/New_York"));
    // Checked before the clock moves: changing the zone itself recomputes the pending date, from
    // 20:00 in Berlin (18:00 UTC) to 20:00 in New York (00:00 UTC).
    EXPECT_EQ(LocalNotificationRegistry::scheduled()[0].fireDate->since(evening), 6 * 3600);
    // From 07:00 to 21:00 in New York, past the absolute moment at 14:00 and the wall time at
    // 20:00.
    Clock::advance(14 * 3600);
    EXPECT_EQ(d.got, (std::vector<std::string>{"absolute 2014-06-01T14:00:00-04:00", "wall 2014-06-01T20:00:00-04:00"}));

    // Set forward past a pending one: it is delivered at once.
    d.got.clear();
    LocalNotificationRegistry::schedule(wallClock("later", Clock::now().adding(3 * 86400)));
    Clock::setWallTime(Clock::now().adding(4 * 86400));
    Clock::advance(0);
    EXPECT_EQ(d.got.size(), 1u);
}

TEST_F(RegistryTest, PresentedNotificationsAreNeverPending) {
    LocalNotification n;
    n.alertBody = "now";
    LocalNotificationRegistry::presentNow(n);
    EXPECT_TRUE(LocalNotificationRegistry::scheduled().empty());
    // Presenting only queues the delivery; it happens when the main run loop turns.
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(LocalNotificationRegistry::delivered().size(), 1u);
    EXPECT_EQ(LocalNotificationRegistry::delivered()[0].alertBody, "now");
    // One presented in a sandbox that ends before the run loop turns is not delivered in the next.
    LocalNotificationRegistry::presentNow(n);
    // Changing the root drops the queued presentation and also the list of delivered
    // notifications, which held one entry until here.
    Sandbox::setRoot(Sandbox::tmp() + "/next-device");
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(LocalNotificationRegistry::delivered().empty());
}

TEST_F(RegistryTest, BackgroundTasksEndOnceAndExpireThroughTheirHandlers) {
    using R = BackgroundTaskRegistry;
    R::TaskId a = R::begin(nullptr);
    R::TaskId b = 0;
    int expired = 0;
    // The handler reads b by reference when it runs, which is after begin() has returned and
    // stored the id.
    b = R::begin([&] {
        ++expired;
        R::end(b);
    });
    R::TaskId c = R::begin([&] { ++expired; });  // forgets to end: the system ends it
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, R::kInvalid);
    EXPECT_EQ(R::openTasks().size(), 3u);
    // Only an id that is still open can be ended. A second end, zero and kInvalid are refused, and
    // none of them adds to endedCount().
    EXPECT_TRUE(R::end(a));
    EXPECT_FALSE(R::end(a));
    EXPECT_FALSE(R::end(0));
    EXPECT_FALSE(R::end(R::kInvalid));
    R::expireAll();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(expired, 2);
    EXPECT_FALSE(R::isOpen(b));
    EXPECT_FALSE(R::isOpen(c));
    // One ended by the caller, one by its own handler and one by the registry after its handler
    // returned.
    EXPECT_EQ(R::endedCount(), 3u);
}
