#pragma once
// The restore screen: the types the app may write, checked as last chosen; after a confirmation
// the button downloads the latest backup of each checked type and restores it into the device.
#include <memory>
#include <string>
#include <vector>

#include "AppShell/BackgroundTaskHelper.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSTypePickerController.h"
#include "UI/AlertView.h"

class DSNetworkAPIRestore;

class DSRestoreViewController : public DSTypePickerController,
                                public DSTypePickerControllerDelegate,
                                public DSDataManagerDelegate,
                                public ui::AlertViewDelegate {
public:
    static constexpr int kConfirmTag = 1000, kLoggedOutTag = 1001;

    DSRestoreViewController();
    ~DSRestoreViewController() override;
    std::string className() const override { return "DSRestoreViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    bool canBePicked(int type) override;

    void showIndicator();
    void typePickerControllerDidFinishWithArray(DSTypePickerController&, const std::vector<int>& types) override;
    void restoreSelectedItems();
    void dataManagerDidProcessedNum(DSDataManager& manager, std::int32_t done, std::int32_t total) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // The alert shown last (the confirmation or the result), or null.
    ui::AlertView* alert() const { return alert_.get(); }

private:
    void restoreJob(const std::vector<int>& types);
    void showAlert(std::shared_ptr<ui::AlertView> alert, int tag);

    std::shared_ptr<DSNetworkAPIRestore> restoreAPI_;
    BackgroundTaskHelper::TaskId bgTask_ = BackgroundTaskHelper::kInvalid;
    std::shared_ptr<ui::AlertView> alert_;
};

// The overlay's progress line while a manager restores: "正在恢复数据..." over its
// description and the items done of all.
void showRestoreProgress(const DSDataManager& manager, std::int32_t done, std::int32_t total);
