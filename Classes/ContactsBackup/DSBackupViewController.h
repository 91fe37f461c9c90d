#pragma once
// The backup screen: the types with their item counts, checked as last chosen; the button reads
// each checked type on the device and uploads it. Before the upload it makes sure the user is
// logged in and, every three days, that a legacy account is activated and that the account has a
// user name of its own. After each successful upload it posts "BackupContactsOkNotification" or
// "BackupCalendarsOkNotification" on the main queue, with the items uploaded as the user info.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppShell/BackgroundTaskHelper.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSTypePickerController.h"
#include "UI/AlertView.h"

class DSNetworkAPIBackup;
namespace dev {
class EventStore;
}

class DSBackupViewController : public DSTypePickerController,
                               public DSTypePickerControllerDelegate,
                               public DSDataManagerDelegate,
                               public ui::AlertViewDelegate {
public:
    // What the account status asks of the user before a backup.
    enum AccountStatus { kStatusFine = 0, kStatusNotActivated = 1, kStatusNoUserName = 2 };
    static constexpr double kReminderSpacing = 259200;  // three days, in seconds

    DSBackupViewController();
    ~DSBackupViewController() override;
    std::string className() const override { return "DSBackupViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    bool canBePicked(int type) override { return itemNumberOfType(type) > 0; }

    // The type's item count on the device; 0 when its row names no data manager.
    static std::int32_t itemNumberOfType(int type);
    void showIndicator();
    // The three-day rule: which reminder is due.
    static int checkActivateAndModifyUser();
    void beginBackupAfterAccountStatusChecking(int status, const std::vector<int>& types);
    void typePickerControllerDidFinishWithArray(DSTypePickerController&, const std::vector<int>& types) override;
    void dataManagerDidExtractedNum(DSDataManager& manager, std::int32_t done, std::int32_t total) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    std::int32_t backupNum() const { return backupNum_.load(); }
    // The result alert shown last, or null.
    ui::AlertView* resultAlert() const { return alert_.get(); }

private:
    // Reads the account's status from the service: activated, and with a name of its own.
    static int fetchAccountStatus();
    void backupJob(const std::vector<int>& types);
    void refresh();
    void observe();
    void stopObserving();

    std::shared_ptr<DSNetworkAPIBackup> backupAPI_;
    BackgroundTaskHelper::TaskId bgTask_ = BackgroundTaskHelper::kInvalid;
    std::atomic<std::int32_t> backupNum_{0};
    std::shared_ptr<ui::AlertView> alert_;
    std::shared_ptr<dev::EventStore> eventStore_;
    int eventStoreToken_ = -1;
};
