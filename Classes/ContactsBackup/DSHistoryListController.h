#pragma once
// One type's backups on the service, newest as the service lists them: a tap restores one after
// a confirmation; Edit or a swipe deletes one, after which the list is fetched again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppShell/BackgroundTaskHelper.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/Response.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
}
class DSNetworkAPIDelete;
class DSNetworkAPIInventory;
class DSNetworkAPIRestore;

class DSHistoryListController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public DSDataManagerDelegate,
                                public ui::AlertViewDelegate {
public:
    static constexpr int kConfirmTag = 1000, kLoggedOutTag = 1001;

    DSHistoryListController();
    ~DSHistoryListController() override;
    std::string className() const override { return "DSHistoryListController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) override;
    std::optional<ui::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
        return ui::TableViewCellEditingStyle::Delete;
    }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    // The app's own word on the delete button, which the platform would give in English.
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

    void rightButtonTapped();
    bool canBePicked(int type) const;
    void restoreWithRecordSelected();
    void dataManagerDidProcessedNum(DSDataManager& manager, std::int32_t done, std::int32_t total) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    int typeID() const { return typeID_; }
    void setTypeID(int type) { typeID_ = type; }
    const std::vector<Record>& tableDataArray() const { return tableDataArray_; }
    void setTableDataArray(std::vector<Record> records) { tableDataArray_ = std::move(records); }
    // The record last tapped, kept whole: a deletion may relist the rows meanwhile.
    const std::optional<Record>& recordSelected() const { return recordSelected_; }
    ui::TableView& table() const { return *table_; }
    std::shared_ptr<ui::Button> rightButton() const { return rightButton_; }
    ui::AlertView* alert() const { return alert_.get(); }

    // A record's row texts: the date, and its size with the item count.
    std::string dateText(const Record& record) const;
    std::string detailText(const Record& record) const;

private:
    void restoreRecordBlock(const Record& record);
    void deleteRecordBlock(const Record& record);
    void showAlert(std::shared_ptr<ui::AlertView> alert, int tag);

    std::shared_ptr<DSNetworkAPIRestore> restoreAPI_;
    std::shared_ptr<DSNetworkAPIDelete> deleteAPI_;
    std::shared_ptr<DSNetworkAPIInventory> inventoryAPI_;
    int typeID_ = 0;
    std::vector<Record> tableDataArray_;
    std::shared_ptr<ui::Button> rightButton_;
    std::shared_ptr<ui::TableView> table_;
    std::optional<Record> recordSelected_;
    BackgroundTaskHelper::TaskId bgTask_ = BackgroundTaskHelper::kInvalid;
    std::shared_ptr<ui::AlertView> alert_;
};
