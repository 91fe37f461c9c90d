// The history screens against the loopback backup service: a restore of a chosen record, the
// refusal without calendar access, deleting records, and the type chosen before a login.
#include "AccountCentre/UCLoginViewController.h"
#include "AppShell/Configuration.h"
#include "BackupScreens.h"
#include "ContactsBackup/DSBackupViewController.h"
#include "ContactsBackup/DSHistoryListController.h"
#include "ContactsBackup/DSHistoryViewController.h"
#include "UI/Button.h"

namespace backupscreens {
namespace {

// The records these tests list are made by real backups through the backup screen, so the helpers
// depend on each other: sign in first, then backUpContacts, then listContacts, which opens the
// history and taps the contacts type. Only then does the list hold one row for each backup.
class BackupHistory : public BackupScreens {
protected:
    // Backs the contacts up `times` times, one contact more each time.
    void backUpContacts(int times) {
        for (int i = 0; i < times; ++i) {
            // The second argument moves on with each round, so that the person added is a new one.
            addPeople(1, 10 + i);
            auto screen = push(std::make_shared<DSBackupViewController>());
            // Enters the backup behind the account check by handing in the status that check would
            // give. The list names the types to back up, here 1 for contacts.
            screen->beginBackupAfterAccountStatusChecking(DSBackupViewController::kStatusFine, {1});
            driver.wait(2);
            // The alert goes on after this text, hence the test for a prefix. A failed ASSERT
            // leaves only this helper, not the test that called it.
            ASSERT_EQ(alertText().rfind(tr("Backup successfully"), 0), 0u) << alertText();
            ASSERT_TRUE(driver.pressAlertButton(tr("button OK")));
            // Back to the root, so the next round starts on a new backup screen and the test
            // afterwards finds the stack as it was.
            nav->popToRootViewControllerAnimated(false);
            driver.wait(1);
        }
    }
    std::shared_ptr<DSHistoryViewController> openHistory() { return push(std::make_shared<DSHistoryViewController>()); }
    // Lists the contacts' records from the history's type list.
    DSHistoryListController* listContacts() {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The result is null when another screen is on top, so callers must check it.
        openHistory();
        EXPECT_TRUE(driver.tap(tr("Contacts"))) << driver.lastError();
        driver.wait(3);
        return top<DSHistoryListController>();
    }
};

TEST_F(BackupHistory, WithoutCalendarAccessARecordIsRefusedBeforeAnyRequest) {
    signIn("alice");
    auto list = std::make_shared<DSHistoryListController>();
    list->setTypeID(8);
    // The row is handed in directly, which keeps a listing out of the request count. The fields
    // are id, type, timestamp, comment and size, and the comment of a calendar record is its
    // number of events.
    list->setTableDataArray({Record{"7", "8", "1394409600", "3", "2048"}});
    push(list);
    // Changed only after the list is on screen, so the refusal below shows that the permission is
    // looked at when the row is tapped.
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Denied);
    const std::size_t before = backup->requestCount();
    list->didSelectRowAtIndexPath(list->table(), {0, 0});
    // alertText puts the alert's title and message together with "|" between them.
    EXPECT_EQ(alertText(), tr("Can not restore") + "|" + fnd::format(tr("Authorize the app to access %@"), {tr("Calendar")}));
    EXPECT_EQ(backup->requestCount(), before);
}

TEST_F(BackupHistory, TheTappedRecordIsRestoredEvenWhenTheRowsWereListedAgainMeanwhile) {
    signIn("alice");
    backUpContacts(2);
    DSHistoryListController* list = listContacts();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tableDataArray().size(), 2u);
    // A copy, since the array it comes from is replaced further down.
    const Record tapped = list->tableDataArray()[1];
    list->didSelectRowAtIndexPath(list->table(), {0, 1});
    // 0 stands for no alert at all, so a missing confirmation fails here and is not dereferenced.
    ASSERT_EQ(popups::alert() ? popups::alert()->tag() : 0, DSHistoryListController::kConfirmTag);
    // A deletion's listing replaces the rows while the confirmation shows.
    list->setTableDataArray({list->tableDataArray()[0]});
    list->table().reloadData();
    ASSERT_TRUE(driver.pressAlertButton(tr("button OK")));
    driver.wait(2);
    // Only one row is left by now, so an index of 1 remembered from the tap would point past the
    // end. The id sent must come from the record as it was when tapped.
    EXPECT_EQ(lastBackupRequest().params["RecordId"], tapped.recordId);
    EXPECT_EQ(alertText().rfind(tr("Restore Done") + "|", 0), 0u) << alertText();
}

TEST_F(BackupHistory, ARecordRestoreThatBringsNothingBackReadsRestoreFailure) {
    signIn("alice");
    backUpContacts(1);
    DSHistoryListController* list = listContacts();
    ASSERT_TRUE(list);
    // Armed after the listing has been fetched, so that it meets the restore. The next line must
    // send no request either, or it would use the failure up.
    backup->failNext({svc::Failure::Kind::NoReply});
    list->restoreWithRecordSelected();  // nothing tapped yet: nothing happens
    list->didSelectRowAtIndexPath(list->table(), {0, 0});
    ASSERT_TRUE(driver.pressAlertButton(tr("button OK")));
    driver.wait(2);
    // Without a reply nothing was received, so the traffic line reads 0K. It is shown after a
    // failure too.
    EXPECT_EQ(alertText(), tr("Restore failure") + "|" + tr("connect server error") + "\n消耗流量：0K");
}

TEST_F(BackupHistory, DeletingTheLastRecordEmptiesTheListAndHidesEdit) {
    signIn("alice");
    backUpContacts(1);
    DSHistoryListController* list = listContacts();
    ASSERT_TRUE(list && list->rightButton());
    EXPECT_FALSE(list->rightButton()->isHidden());
    ASSERT_TRUE(driver.tap(tr("Edit")));
    EXPECT_EQ(list->rightButton()->currentTitle(), tr("Done"));
    list->commitEditingStyle(list->table(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    // Covers two requests, the deletion and the listing that follows it. The rows and the button
    // are settled only after the second.
    driver.wait(3);
    EXPECT_TRUE(list->tableDataArray().empty());
    EXPECT_EQ(list->table().numberOfRowsInSection(0), 0);
    EXPECT_TRUE(list->rightButton()->isHidden());
    EXPECT_EQ(lastBackupRequest().action, "MSInventory") << "the list is fetched again after the deletion";
}

TEST_F(BackupHistory, ATypeChosenBeforeTheLoginIsListedWhenTheLoginReturns) {
    signIn("alice");
    backUpContacts(1);
    // The record stays with the service. Only the login is gone, so the tap below has to lead to
    // the login screen first.
    AccountLoginState::logout();
    auto history = openHistory();
    ASSERT_TRUE(driver.tap(tr("Contacts")));
    driver.wait(1);
    ASSERT_TRUE(top<UCLoginViewController>());
    // The chosen row is remembered while the login screen covers the history. It is what the
    // history goes on with afterwards.
    EXPECT_EQ(history->selectedIndex(), 0);
    // The login succeeds and its screen returns to the history.
    Configuration::setObject(fnd::Value(0), "KeyLoginRetCode");
    // No login is carried out: the stored code 0 stands for its success. It must be written before
    // the pop, because the history decides on its return whether to open the list.
    nav->popViewControllerAnimated(false);
    driver.wait(3);
    auto* list = top<DSHistoryListController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->typeID(), 1);
    EXPECT_EQ(list->tableDataArray().size(), 1u);
    // The remembered choice is used up; -1 means that nothing is chosen.
    EXPECT_EQ(history->selectedIndex(), -1);
}

TEST_F(BackupHistory, RecordRowsShowTheSizeAndTheCountByType) {
    auto list = std::make_shared<DSHistoryListController>();
    // 1024 bytes are still written as bytes, and the kilobytes begin above that: 1025 / 1024 is
    // shown as 1.00KB and 2048 as 2.00KB. An empty comment leaves the count out, and the type
    // decides whether contacts or schedules are counted.
    const struct {
        int type;
        Record record;
        std::string detail;
    } cases[] = {
        {1, {"1", "1", "0", "", "1024"}, "[ 1024" + tr("bytes") + " ] "},
        {1, {"2", "1", "0", "12", "1025"}, "[ 1.00KB ] " + fnd::format(tr("%@数量：%d"), {tr("Contacts"), 12})},
        {8, {"3", "8", "0", "3", "2048"}, "[ 2.00KB ] " + fnd::format(tr("%@数量：%d"), {tr("Schedules"), 3})},
    };
    for (const auto& c : cases) {
        list->setTypeID(c.type);
        EXPECT_EQ(list->detailText(c.record), c.detail);
    }
}

}  // namespace
}  // namespace backupscreens
