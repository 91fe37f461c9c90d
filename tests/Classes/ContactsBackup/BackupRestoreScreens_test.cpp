// The backup and restore screens against the loopback services: the three-day account rule, the
// upload results and their titles, the counts stored per type, and the restore's lines.
#include "AccountCentre/UCLoginViewController.h"
#include "AccountCentre/UCModifyUserNameController.h"
#include "AppShell/Configuration.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "BackupScreens.h"
#include "ContactsBackup/DSBackupViewController.h"
#include "ContactsBackup/DSRestoreViewController.h"
#include "Foundation/Clock.h"
#include "Foundation/NotificationCenter.h"
#include "UI/Label.h"

namespace backupscreens {
namespace {

// Works the backup and restore screens as a user would, then compares the alerts, stored counts
// and request counts with what the loopback services were set to answer. A test fills the device,
// opens the backup screen and starts the upload, either with tapBackup, which passes through the
// account status check, or by calling beginBackupAfterAccountStatusChecking with a status and a
// list of types, which goes past it. Restores run through restoreBoth, which leaves the result
// alert up for the test to read. A failure is armed with failNext ahead of the request that is to
// meet it.
class BackupRestoreScreens : public BackupScreens {
protected:
    std::shared_ptr<DSBackupViewController> openBackup() { return push(std::make_shared<DSBackupViewController>()); }
    // A failed ASSERT in here leaves this helper but not the test that called it. The wait lets
    // the requests be answered and the result alert come up.
    void tapBackup() {
        ASSERT_TRUE(driver.tap(tr("Backup"))) << driver.lastError();
        driver.wait(2);
    }
    // Stores a date in the past under the key: 259200 seconds makes the reminder exactly three
    // days old.
    static void remindedAgo(const char* key, double seconds) {
        Configuration::setObject(fnd::Value(fnd::Clock::now().adding(-seconds)), key);
    }
    // The first OK answers the question the screen asks before it downloads, so an older alert
    // must be closed before this is called.
    void restoreBoth() {
        push(std::make_shared<DSRestoreViewController>());
        ASSERT_TRUE(driver.tap(tr("Restore"))) << driver.lastError();
        ASSERT_TRUE(driver.pressAlertButton(tr("button OK"))) << driver.lastError();
        driver.wait(2);
    }
};

TEST_F(BackupRestoreScreens, TheAccountStatusIsAskedOnlyWhenAReminderIsThreeDaysOld) {
    const struct {
        const char* notActivated;  // "" absent
        // Ages in seconds at the tap. The last two rows sit on either side of the limit: 3 * 86400
        // = 259200 asks the service, one second less does not. In the first row the name reminder
        // is four days old, yet the two-day-old activation reminder decides and nothing is asked.
        double activatedAgo, userNameAgo;
        bool asked;
    } cases[] = {
        {"1", 2 * 86400, 4 * 86400, false},  // the legacy reminder rules alone
        {"", 0, 259200, true},
        {"", 0, 259199, false},
    };
    signIn("alice");
    addPeople(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userNameAgo);
        // The legacy case's upload under the central account's name ends its session.
        Configuration::setObject(fnd::Value(0), "KeyLoginRetCode");
        // The configuration lasts from one case to the next, so without this the "1" of the first
        // row would still rule the other two.
        Configuration::removeObjectForKey("KeyNotActivated");
        if (*c.notActivated) Configuration::setObject(fnd::Value(c.notActivated), "KeyNotActivated");
        openBackup();
        // Dated at the tap: opening the screen takes time on the clock.
        remindedAgo("KeyNotActivatedDate", c.activatedAgo);
        remindedAgo("KeyNotSetUserDate", c.userNameAgo);
        // Read after the screen is open, so that requests made while opening are not counted as
        // the tap's.
        const std::size_t before = account->requestCount(), uploads = backup->requestCount();
        tapBackup();
        EXPECT_EQ(account->requestCount() - before, c.asked ? 1u : 0u);
        EXPECT_GT(backup->requestCount(), uploads) << "the backup runs";
        // The result alert is closed and the stack emptied to its root, so the next case starts on
        // a fresh screen.
        ASSERT_TRUE(driver.pressAlertButton(tr("button OK"))) << driver.lastError();
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

TEST_F(BackupRestoreScreens, AServiceMadeNameWithoutEmailLeadsToTheUserNameScreenInsteadOfTheBackup) {
    signIn("alice");
    auto user = account->store().centralByName("alice");
    user->username = "VeltoU8f3a21", user->email.clear();
    ASSERT_TRUE(account->store().updateUser(*user));
    // The device's login name must follow the renamed account, or the status would be asked for a
    // name the service no longer has.
    Configuration::setObject(fnd::Value("VeltoU8f3a21"), "KeyLoginAccount");
    remindedAgo("KeyNotSetUserDate", 4 * 86400);
    addPeople(1);
    openBackup();
    // An unchanged count after the tap shows that the upload was held back, not merely covered by
    // the next screen.
    const std::size_t uploads = backup->requestCount();
    tapBackup();
    auto* next = top<UCModifyUserNameController>();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->modifyUserType(), UCModifyUserNameController::kSetOnItsOwn);
    EXPECT_EQ(backup->requestCount(), uploads);
    // Called directly after the tap, the check would meet the four-day-old date again had the tap
    // not renewed it.
    EXPECT_EQ(DSBackupViewController::checkActivateAndModifyUser(), DSBackupViewController::kStatusFine)
        << "the reminder starts again from today";
}

TEST_F(BackupRestoreScreens, WithoutAStatusReplyTheBackupStillRuns) {
    signIn("alice");
    addPeople(2);
    remindedAgo("KeyNotSetUserDate", 4 * 86400);
    openBackup();
    // Armed on the account service, not the backup service, so it is the status request that goes
    // unanswered and the upload after it succeeds.
    account->failNext({svc::Failure::Kind::NoReply});
    tapBackup();
    EXPECT_EQ(alertText(), tr("Backup successfully") + "|" + tr("Contacts backed up") + "2\n" + "消耗流量：1K");
    EXPECT_EQ(Configuration::intForKey("KeyContactsNumberBackup"), 2);
}

TEST_F(BackupRestoreScreens, ALostSessionOnOneTypeGivesBackupDoneAndTheLoginAfterTheAlert) {
    signIn("alice");
    addPeople(1);
    addEvent("例会");
    // The count has to end before the screen opens, since a calendar row that is still counting
    // starts unchecked.
    countEvents();
    auto screen = openBackup();
    // The code meets the next backup request, which is the calendar's because 8 stands before 1 in
    // the list below.
    backup->failNext({svc::Failure::Kind::Code, 3});
    // The calendar goes first here, so that the session is lost before the contacts go up.
    screen->beginBackupAfterAccountStatusChecking(DSBackupViewController::kStatusFine, {8, 1});
    driver.wait(2);
    auto alert = popups::alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), tr("Backup Done"));
    const std::string& text = alert->message();
    // rfind with position 0 matches at the very start only, so this reads as "the message begins
    // with the calendar line".
    EXPECT_EQ(text.rfind(tr("Calendar backed up"), 0), 0u) << text;
    // The contacts line still carries its count of 1: losing the session on the calendar does not
    // stop the types after it.
    EXPECT_NE(text.find("\n" + tr("Contacts backed up") + "1\n"), std::string::npos) << text;
    EXPECT_FALSE(Configuration::hasKey("KeyLoginRetCode")) << "the user is logged out";
    ASSERT_TRUE(driver.pressAlertButton(tr("button OK")));
    driver.wait(1);
    EXPECT_TRUE(top<UCLoginViewController>());
}

TEST_F(BackupRestoreScreens, EveryUploadWithoutAReplyIsABackupFailure) {
    signIn("alice");
    addPeople(1);
    openBackup();
    // One armed failure is enough, as the contacts are the one type this tap uploads; the alert
    // below has no calendar line.
    backup->failNext({svc::Failure::Kind::NoReply});
    tapBackup();
    EXPECT_EQ(alertText(), tr("Backup failure") + "|" + tr("Contacts backed up") + tr("connect server error") + "\n消耗流量：0K");
    // Looks for the key itself, because a failed upload must store nothing, not a zero.
    EXPECT_FALSE(Configuration::hasKey("KeyContactsNumberBackup"));
}

TEST_F(BackupRestoreScreens, AnEmptyCalendarStoresItsOwnCountNotTheContacts) {
    signIn("alice");
    addPeople(3);
    auto screen = openBackup();
    screen->beginBackupAfterAccountStatusChecking(DSBackupViewController::kStatusFine, {1, 8});
    driver.wait(2);
    EXPECT_EQ(popups::alert() ? popups::alert()->title() : "", tr("Backup successfully"));
    EXPECT_EQ(Configuration::intForKey("KeyContactsNumberBackup"), 3);
    // With three people and no event, a count carried over from the contacts would read 3 here.
    EXPECT_EQ(Configuration::intForKey("KeyCalendarNumberBackup"), 0);
}

TEST_F(BackupRestoreScreens, AContactsBackupClearsItsReminderAndTellsWhoListens) {
    signIn("alice");
    addPeople(4);
    LocalNotificationSchedule::presentBackupAddressBookLocalNotification(true);
    // Set after the reminder is presented, so the badge starts at 3 whatever presenting did to it;
    // clearing the one reminder then brings it to 2.
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(3);
    fnd::Value posted;
    const auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        "BackupContactsOkNotification", [&](const fnd::Notification& n) { posted = n.userInfo; });
    openBackup();
    tapBackup();
    // The observer writes to a local variable by reference, so it has to go before the test
    // returns.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_FALSE(LocalNotificationSchedule::isHaveLocalNotificationType("BackupAddressBook"));
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 2);
    EXPECT_EQ(posted, fnd::Value(4)) << "the count goes with the notification";
}

TEST_F(BackupRestoreScreens, WhileTheCalendarCountRunsItsRowReadsReadingAndStartsUnchecked) {
    addEvent("例会");
    countEvents();
    // Set by hand after countEvents, whose end removes this flag; the fixture's TearDown removes
    // it again for the next test.
    GlobalDictionary::setObject(fnd::Value(true), "KeyFetchSchedulesStatus");
    auto screen = openBackup();
    auto cell = std::dynamic_pointer_cast<DSNormalCheckCell>(screen->table().cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel().text(), tr("Calendar") + "（" + tr("Reading...") + "）");
    EXPECT_FALSE(cell->titleLabel().isEnabled());
    EXPECT_FALSE(screen->isChecked(1));
}

TEST_F(BackupRestoreScreens, ARestoreNamesTheTypesNeverBackedUp) {
    signIn("alice");
    addPeople(2);
    // Uploads type 1 alone, so the service holds contacts but no calendar when both are asked for.
    openBackup()->beginBackupAfterAccountStatusChecking(DSBackupViewController::kStatusFine, {1});
    driver.wait(2);
    ASSERT_TRUE(driver.pressAlertButton(tr("button OK")));
    restoreBoth();
    auto alert = popups::alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), tr("Restore Done"));
    EXPECT_NE(alert->message().find(fnd::format(tr("%@：没有备份过"), {tr("Calendar")})), std::string::npos) << alert->message();
}

// With no backup of any type asked for, the service sends no item: nothing is restored and no
// line is added, only the traffic.
TEST_F(BackupRestoreScreens, ARestoreWithNoItemAtAllAddsNoLine) {
    signIn("alice");
    restoreBoth();
    auto alert = popups::alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), tr("Restore Done"));
    // substr(2) cuts off the two-byte "%@", leaving the fixed part of the line, so the search
    // would find it for any type's name.
    EXPECT_EQ(alert->message().find(tr("%@：没有备份过").substr(2)), std::string::npos) << alert->message();
    // The traffic line opens the message, so no line for a type stands before it.
    EXPECT_EQ(alert->message().rfind(fnd::format(tr("消耗流量：%lluK"), {1ull}), 0), 0u) << alert->message();
}

TEST_F(BackupRestoreScreens, AFailedDownloadSaysWhyAndReadsRestoreFailure) {
    const struct {
        svc::Failure::Kind kind;
        const char* line;
    } cases[] = {{svc::Failure::Kind::NoReply, "connect server error"}, {svc::Failure::Kind::Corrupt, "backup data damaged"}};
    signIn("alice");
    addPeople(1);
    // A good backup comes first and stays on the service for both cases, so the failure is the
    // download's and not a missing item.
    openBackup()->beginBackupAfterAccountStatusChecking(DSBackupViewController::kStatusFine, {1});
    driver.wait(2);
    ASSERT_TRUE(driver.pressAlertButton(tr("button OK")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Safe to arm before the screen opens only as long as opening the restore screen sends no
        // backup request of its own.
        backup->failNext({c.kind});
        restoreBoth();
        auto alert = popups::alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), tr("Restore failure"));
        EXPECT_EQ(alert->message().rfind(tr(c.line), 0), 0u) << alert->message();
        ASSERT_TRUE(driver.pressAlertButton(tr("button OK")));
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

}  // namespace
}  // namespace backupscreens
