#pragma once
// The backup history's type list: choosing a type lists the service's backups of it and opens
// the record list. Chosen while logged out, the type is listed once the login brings the user back.
#include <memory>
#include <string>

#include "AppShell/BackgroundTaskHelper.h"
#include "ContactsBackup/DSTypeListViewController.h"

namespace ui {
class ImageView;
}
class DSNetworkAPIInventory;
class DSHistoryListController;

class DSHistoryViewController : public DSTypeListViewController {
public:
    static constexpr double kRowHeight = 60;

    DSHistoryViewController();
    ~DSHistoryViewController() override;
    std::string className() const override { return "DSHistoryViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    // Lists the type's backups in the background and opens the record list.
    void historyInventoryBlock(int type);

    const std::shared_ptr<DSHistoryListController>& historyListController() const { return historyListController_; }
    int selectedIndex() const { return selectedIndex_; }

private:
    std::shared_ptr<DSNetworkAPIInventory> inventoryAPI_;
    std::shared_ptr<ui::ImageView> imgvTableBg_;
    int selectedIndex_ = -1;
    int rowToListAgain_ = -1;
    BackgroundTaskHelper::TaskId bgTask_ = BackgroundTaskHelper::kInvalid;
    std::shared_ptr<DSHistoryListController> historyListController_;
};
