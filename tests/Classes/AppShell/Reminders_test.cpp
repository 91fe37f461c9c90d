/*
 * Tests reminders, delayed blocks and background tasks under a virtual clock. The fixture fixes
 * time and zone and empties the notification registry, so nothing fires until a test advances the
 * clock. Work put on the dispatch queue runs when a test drains it, which is why checks on
 * handlers and overlays follow a drain. The registries, the overlay factory and the zone are
 * shared state, so the order of setup and cleanup matters.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "AppShell/BackgroundTaskHelper.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "AppShell/NSObject+PerformBlock.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/ISO8601.h"
#include "Foundation/LocalNotification.h"

using namespace fnd;

namespace {
class AppTime : public testing::Test {
protected:
    void SetUp() override {
        Clock::useVirtual(Date{412878615.0});  // 2014-01-31 16:30:15 UTC, 2014-02-01 00:30:15 in Shanghai
        // With this zone the device is already in February while UTC is still in January, so a
        // reminder computed in the wrong zone would land in the wrong month.
        TimeZone::setSystemTimeZone(*TimeZone::named("Asia/Shanghai"));
        LocalNotificationRegistry::reset();
    }
    void TearDown() override {
        // Blocks still queued are run here so that they do not spill into the next test.
        EXPECT_TRUE(DispatchQueue::drain(10));
        TimeZone::resetToMachineZone();
    }
    // Adds up the comparisons, true counting as 1. The kind is the "key" entry of the user info,
    // so notifications without user info are not counted under a kind.
    static int countKind(const std::string& kind) {
        int n = 0;
        for (const auto& x : LocalNotificationRegistry::scheduled()) n += x.userInfo["key"].asString() == kind;
        return n;
    }
};

// Writes each call as a line of text, so one comparison checks both the calls and their order. An
// absent text is logged as "-".
struct FakeOverlay : BackgroundTaskOverlay {
    std::vector<std::string> log;
    void show(const std::optional<std::string>& text) override { log.push_back("show " + text.value_or("-")); }
    void hide() override { log.push_back("hide"); }
    void setTexts(const std::string& t, const std::string& m, bool a) override {
        log.push_back("texts " + t + "/" + m + (a ? " spinning" : ""));
    }
};
}  // namespace

TEST_F(AppTime, RemindersScheduledListedAndCancelledByKind) {
    using S = LocalNotificationSchedule;
    S::scheduleSafeboxNotification(true);
    // The second call replaces the first pair, so one reminder of each kind remains.
    S::scheduleSafeboxNotification(true);
    EXPECT_EQ(countKind("UsePhotoSafeBox1"), 1);
    EXPECT_EQ(countKind("UsePhotoSafeBox2"), 1);
    auto pending = LocalNotificationRegistry::scheduled();
    // 1296000 seconds are 15 days of 86400, and the second reminder's 2592000 are 30 days.
    EXPECT_DOUBLE_EQ(pending[0].fireDate->since(Clock::now()), 1296000);
    EXPECT_DOUBLE_EQ(pending[1].fireDate->since(Clock::now()), 2592000);
    EXPECT_TRUE(pending[0].soundName.empty());

    S::presentDiskScanLocalNotification(true);
    S::presentDiskScanLocalNotification(true);
    // Unlike the safebox reminders, these pile up when presented twice; the call with false then
    // removes both.
    EXPECT_EQ(countKind("DiskScanRemainLess"), 2);
    S::presentDiskScanLocalNotification(false);
    EXPECT_FALSE(S::isHaveLocalNotificationType("DiskScanRemainLess"));

    S::showLocalNotificationHaveEnoughTrafficWhenEndThisMonthWithBody("enough");
    S::showLocalnotificationWhenOverWarningStep(true, "over the warning level");
    S::presentBackupAddressBookLocalNotification(true);
    EXPECT_TRUE(S::isHaveLocalNotificationType("BackupAddressBook"));
    S::scheduleNotification(true);  // presented at once; the pending one is cancelled
    EXPECT_FALSE(S::isHaveLocalNotificationType("BackupAddressBook"));
    S::scheduleSafeboxNotification(false);
    EXPECT_FALSE(S::isHaveLocalNotificationType("UsePhotoSafeBox1"));
    // The total is checked because the enough-traffic notification has no user info and cannot be
    // looked up by kind.
    EXPECT_EQ(LocalNotificationRegistry::scheduled().size(), 2u);  // enough-traffic and warning

    Clock::advance(5);
    EXPECT_FALSE(S::isHaveLocalNotificationType("local_over_yujingzhi"));  // fired
    auto delivered = LocalNotificationRegistry::delivered();
    // The one presented at once comes first, followed by the two that fell due within the five
    // seconds.
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].userInfo["key"].asString(), "BackupAddressBook");
    EXPECT_EQ(delivered[1].alertBody, "enough");
    EXPECT_TRUE(delivered[1].userInfo.isNull());
    EXPECT_EQ(delivered[2].alertBody, "over the warning level");

    S::showLocalNotificationHaveEnoughTrafficWhenEndThisMonthWithBody("enough");
    S::cancelAllLocalNotification();
    EXPECT_TRUE(LocalNotificationRegistry::scheduled().empty());
}

TEST_F(AppTime, BillingDayReminderAtEightInTheMorningLocalTime) {
    LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(15, true);
    LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(15, true);
    ASSERT_EQ(LocalNotificationRegistry::scheduled().size(), 1u);
    auto n = LocalNotificationRegistry::scheduled()[0];
    Calendar sh(*TimeZone::named("Asia/Shanghai"));
    // The fire date is one instant, so it is split up in Shanghai time; 08:00 there is 00:00 UTC.
    DateComponents c = sh.components(*n.fireDate);
    EXPECT_EQ(c.year, 2014);
    EXPECT_EQ(c.month, 2);  // the current month in the device's zone
    EXPECT_EQ(c.day, 15);
    EXPECT_EQ(c.hour, 8);
    EXPECT_EQ(c.minute, 0);
    EXPECT_EQ(c.second, 0);
    EXPECT_EQ(n.repeatInterval, CalendarUnit::Month);
    EXPECT_EQ(n.soundName, LocalNotification::kDefaultSoundName);
    LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(15, false);
    EXPECT_TRUE(LocalNotificationRegistry::scheduled().empty());
}

// Eight in the morning is a different instant after a change: in New York it is 13:00 UTC in
// February and 12:00 UTC from 9 March. Repeating by a fixed number of seconds would drift by an
// hour.
TEST_F(AppTime, BillingDayReminderStaysAtEightAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* start;
        int day;
        std::vector<std::string> expected;  // the first three deliveries, local time
    } cases[] = {
        // The change days themselves: 9 March and 2 November in New York, 30 March and 26 October in Berlin.
        {"America/New_York", "2014-02-01T12:00:00", 9,
         {"2014-02-09T08:00:00-05:00", "2014-03-09T08:00:00-04:00", "2014-04-09T08:00:00-04:00"}},
        {"America/New_York", "2014-10-01T12:00:00", 2,
         {"2014-10-02T08:00:00-04:00", "2014-11-02T08:00:00-05:00", "2014-12-02T08:00:00-05:00"}},
        {"Europe/Berlin", "2014-03-01T12:00:00", 30,
         {"2014-03-30T08:00:00+02:00", "2014-04-30T08:00:00+02:00", "2014-05-30T08:00:00+02:00"}},
        {"Europe/Berlin", "2014-09-01T12:00:00", 26,
         {"2014-09-26T08:00:00+02:00", "2014-10-26T08:00:00+01:00", "2014-11-26T08:00:00+01:00"}},
    };
    for (const Case& c : cases) {
        // The zone has to be set before the clock, because the start text has no offset and is
        // read in the system zone.
        TimeZone::setSystemTimeZone(*TimeZone::named(c.zone));
        Clock::useVirtual(*parseISO8601(c.start, TimeZone::systemTimeZone()));
        LocalNotificationRegistry::reset();
        std::vector<std::string> got;
        LocalNotificationRegistry::setDeliveryHandler([&](const LocalNotification&) {
            // Clock::now() inside the handler is the moment of delivery, not the end of the step,
            // which is why 08:00 is seen although the steps run from noon to noon.
            got.push_back(formatISO8601(Clock::now(), TimeZone::systemTimeZone()));
        });
        LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(c.day, true);
        // Day-long steps, ending at the third delivery. The longest case needs about 90 days, so
        // the limit of 100 is reached only when deliveries fail to come.
        for (int day = 0; day < 100 && got.size() < 3; ++day) Clock::advance(86400);
        EXPECT_EQ(got, c.expected) << c.zone << " day " << c.day;
        // The handler refers to the local list, so it must be removed before the list goes away.
        LocalNotificationRegistry::setDeliveryHandler(nullptr);
    }
}

TEST_F(AppTime, CancelledDelayedBlockNeverRuns) {
    int ran = 0;
    auto kept = performBlock([&] { ran += 1; }, 1.5);
    // Adds 10 where the kept block adds 1, so the sum tells which of the two ran.
    auto cancelled = performBlock([&] { ran += 10; }, 1.5);
    EXPECT_EQ(performBlock(nullptr, 1), nullptr);
    cancelBlock(cancelled);
    cancelBlock(nullptr);
    // Stops just short of the 1.5 seconds; the next step of 0.1 reaches the due time exactly.
    Clock::advance(1.4);
    EXPECT_EQ(ran, 0);
    Clock::advance(0.1);
    EXPECT_EQ(ran, 1);
    cancelBlock(kept);  // after it ran: nothing changes
    Clock::advance(10);
    EXPECT_EQ(ran, 1);
}

TEST_F(AppTime, BackgroundTaskWithOverlay) {
    auto overlay = std::make_shared<FakeOverlay>();
    // The test keeps its own pointer to the overlay, so the log can be read after the helper has
    // used it.
    BackgroundTaskHelper::setOverlayFactory([overlay] { return overlay; });
    BackgroundTaskHelper::setTitle("early", "ignored", true);  // before the first overlay: nothing
    // Atomic, so the flag can be read here even if the handler runs on another thread.
    std::atomic<bool> ran{false};
    auto id = BackgroundTaskHelper::beginBackgroundTaskWithHandler([&] { ran = true; }, true, std::string("Saving"));
    EXPECT_TRUE(BackgroundTaskRegistry::isOpen(id));
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_TRUE(ran);
    // The overlay is shown before the work and hidden after it, with the text passed to the begin
    // call.
    EXPECT_EQ(overlay->log, (std::vector<std::string>{"show Saving", "hide"}));
    // Now that an overlay has been created, the texts reach it even though it is hidden, once the
    // queue is drained.
    BackgroundTaskHelper::setTitle("Title", "Message", true);
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_EQ(overlay->log.back(), "texts Title/Message spinning");
    EXPECT_TRUE(BackgroundTaskRegistry::isOpen(id));  // this variant leaves ending to the caller
    // endBackgroundTask resets the variable it is given, so a copy is needed to ask the registry
    // about the old id.
    auto copy = id;
    BackgroundTaskHelper::endBackgroundTask(id);
    EXPECT_EQ(id, BackgroundTaskHelper::kInvalid);
    EXPECT_FALSE(BackgroundTaskRegistry::isOpen(copy));
    BackgroundTaskHelper::endBackgroundTask(copy);  // twice ends once
    EXPECT_EQ(BackgroundTaskRegistry::endedCount(), 1u);
    // The factory outlives the test and holds this overlay, so it is cleared.
    BackgroundTaskHelper::setOverlayFactory(nullptr);
}

TEST_F(AppTime, BackgroundTaskEndedWhenDoneExpiryAndNoMultitasking) {
    // A null handler is accepted, and the task is still ended as if work had been done.
    auto id = BackgroundTaskHelper::beginBackgroundTaskWithHandlerEndBgTaskWhenDone(nullptr, true);
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_FALSE(BackgroundTaskRegistry::isOpen(id));

    // With false the task stays open after its handler has run, which leaves expiry as the thing
    // that closes it below.
    auto open = BackgroundTaskHelper::beginBackgroundTaskWithHandlerEndBgTaskWhenDone([] {}, false);
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_TRUE(BackgroundTaskRegistry::isOpen(open));
    BackgroundTaskRegistry::expireAll();
    // The end on expiry is seen after the queue has been drained, not directly after expireAll().
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_FALSE(BackgroundTaskRegistry::isOpen(open));

    BackgroundTaskRegistry::setMultitaskingSupported(false);
    std::atomic<bool> ran{false};
    auto none = BackgroundTaskHelper::beginBackgroundTaskWithHandler([&] { ran = true; }, false);
    // Without multitasking there is no task to open, so the id is 0. The handler runs all the
    // same, and ending the id 0 changes nothing.
    EXPECT_EQ(none, 0u);
    ASSERT_TRUE(DispatchQueue::drain(10));
    EXPECT_TRUE(ran);
    BackgroundTaskHelper::endBackgroundTask(none);
    EXPECT_EQ(none, 0u);
}
