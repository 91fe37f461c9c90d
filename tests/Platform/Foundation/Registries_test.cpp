#include <gtest/gtest.h>

#include "Foundation/BackgroundTaskRegistry.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/RunLoop.h"

using namespace fnd;

namespace {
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

    Clock::advance(0);
    EXPECT_EQ(got, std::vector<std::string>{"month"});  // a past date is delivered at once
    auto pending = LocalNotificationRegistry::scheduled();
    ASSERT_EQ(pending.size(), 2u);
    DateComponents next = cal.components(*pending[0].fireDate);
    EXPECT_EQ(next.month, 2);
    EXPECT_EQ(next.day, 28);
    EXPECT_EQ(next.hour, 8);

    Clock::advance(5);
    EXPECT_EQ(got.back(), "once");
    EXPECT_FALSE(LocalNotificationRegistry::cancel(onceId));  // already fired
    EXPECT_EQ(LocalNotificationRegistry::scheduled().size(), 1u);

    Clock::advance(31 * 86400.0);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(LocalNotificationRegistry::delivered().back().userInfo["key"].asString(), "local_at_yuejieri");
    LocalNotificationRegistry::cancelAll();
    Clock::advance(62 * 86400.0);
    EXPECT_EQ(got.size(), 3u);
}

TEST_F(RegistryTest, PresentedNotificationsAreNeverPending) {
    LocalNotification n;
    n.alertBody = "now";
    LocalNotificationRegistry::presentNow(n);
    EXPECT_TRUE(LocalNotificationRegistry::scheduled().empty());
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(LocalNotificationRegistry::delivered().size(), 1u);
    EXPECT_EQ(LocalNotificationRegistry::delivered()[0].alertBody, "now");
}

TEST_F(RegistryTest, BackgroundTasksEndOnceAndExpireThroughTheirHandlers) {
    using R = BackgroundTaskRegistry;
    R::TaskId a = R::begin(nullptr);
    R::TaskId b = 0;
    int expired = 0;
    b = R::begin([&] {
        ++expired;
        R::end(b);
    });
    R::TaskId c = R::begin([&] { ++expired; });  // forgets to end: the system ends it
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, R::kInvalid);
    EXPECT_EQ(R::openTasks().size(), 3u);
    EXPECT_TRUE(R::end(a));
    EXPECT_FALSE(R::end(a));
    EXPECT_FALSE(R::end(0));
    EXPECT_FALSE(R::end(R::kInvalid));
    R::expireAll();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(expired, 2);
    EXPECT_FALSE(R::isOpen(b));
    EXPECT_FALSE(R::isOpen(c));
    EXPECT_EQ(R::endedCount(), 3u);
}
