#pragma once
// The vault's list screens with an edit mode: Edit shows a check box on every row, a strip above
// the bottom bar counts the ticked rows, and the bottom button deletes them after a confirmation
// sheet; outside edit mode a row is deleted by the standard swipe. Subclasses give the cells, the
// texts and the deletion of one object from the store. A row whose object the store kept stays in
// the list.
#include <any>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Store/ManagedObject.h"
#include "UI/ActionSheet.h"
#include "ZadiviDav/Controllers/SafeBoxTableViewController.h"

class IndicatorView;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class SafeBoxCheckTableViewController : public SafeBoxTableViewController, public ui::ActionSheetDelegate {
public:
    SafeBoxCheckTableViewController();
    ~SafeBoxCheckTableViewController() override;
    std::string className() const override { return "SafeBoxCheckTableViewController"; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }

    void viewDidLoad() override;

    void btnEditClick();
    void beginEditing();
    void endEditing();
    virtual void beginEditingWithTableView(ui::TableView& tableView);
    virtual void endEditingWithTableView(ui::TableView& tableView);
    virtual void btnBtmClick();
    virtual void setSelectedNumber(int) {}
    // Makes the delete sheet once, its destructive button titled deleteButtonTitle(); subclasses
    // then set its title.
    virtual void initDeleteActionSheet();
    virtual std::string deleteButtonTitle() const { return "Delete audio"; }
    void showDeleteActionSheet();
    // Deletes one row's object from the store (and its file); true when it is gone.
    virtual bool deleteSavedObject(const std::any&) { return false; }
    // The same deletion as a job for the list's deleting queue, made on the main thread: by
    // default deleteSavedObject on the queue. A list whose rows hold store records makes the job
    // of what it needs of the record, read here: the records stay on the main thread (the job
    // may only hand one back to the store, which uses it under its lock).
    virtual std::function<bool()> savedObjectDeletion(const std::any& item) {
        return [this, item] { return deleteSavedObject(item); };
    }
    virtual void showDeleteProgressWithIndex(int) {}
    // Deletes the rows' objects one by one (on a queue of the list's own with `inBackground`, the
    // progress and the table's update on the main thread), then takes the rows whose objects went
    // out of the list.
    void deleteRows(const std::vector<ui::IndexPath>& rows, bool inBackground);
    void showEmptyIndicator();
    void hideIndicatorEmpty();
    // The bottom button's faces: red with "Delete" while editing, green with the screen's own
    // adding title otherwise (also its accessibility label).
    void showBottomDeleteFace();
    void showBottomAddFace(const char* title);
    // The left button of edit mode: black, with the icon beside the title.
    void setUpBottomLeftFace(const char* icon, const char* title);
    virtual std::shared_ptr<ui::TableViewCell> getSafeBoxCheckListCellForTableView(ui::TableView&, ui::IndexPath) {
        return nullptr;
    }

    bool isEditingList() const { return isEditing_; }
    const std::set<int>& checkedRows() const { return checkRows_; }
    ui::Label& lblSelectedNum() const { return *lblSelectedNum_; }
    ui::Button& btnBtmLeft() const { return *btnBtmLeft_; }
    ui::ActionSheet* asDelete() const { return asDelete_.get(); }
    IndicatorView& indicatorEmpty() const { return *indicatorvEmpty_; }
    std::optional<ui::IndexPath> indexPathDelete() const { return indexPathDelete_; }
    // The folder the list shows (0 until openFolder found or made one).
    std::int64_t dirId() const { return dirId_.value_or(0); }

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) override;
    std::optional<ui::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override;
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

protected:
    // Opens the list's folder of `fileType`: the last one the store lists, made as `defaultName`
    // when there is none yet.
    void openFolder(int fileType, const char* defaultName);
    bool haveFolder() const { return dirId_.has_value(); }
    // Takes `objects` as the rows: the guide picture and no Edit button when there are none.
    void showObjects(const std::vector<store::ObjectPtr>& objects);
    // A row's store object (null for a row that holds none).
    static store::ObjectPtr objectAt(const std::any& item);

private:
    void finishDeleteRows(const std::vector<int>& deleted);

    std::set<int> checkRows_;
    bool isAllSelected_ = false;
    bool isEditing_ = false;
    std::shared_ptr<ui::ImageView> imgvSelectedNumBg_;
    std::shared_ptr<ui::Label> lblSelectedNum_;
    std::shared_ptr<ui::Button> btnBtmLeft_;
    std::shared_ptr<ui::ActionSheet> asDelete_;
    std::shared_ptr<IndicatorView> indicatorvEmpty_;
    std::optional<ui::IndexPath> indexPathDelete_;
    TaskId deleteTask_ = 0;
    std::optional<std::int64_t> dirId_;
};
