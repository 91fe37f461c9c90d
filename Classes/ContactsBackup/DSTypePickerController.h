#pragma once
// The type list with a check mark a row, an action button under it and a warning label under
// the button. The button hands the checked types to the delegate; each screen keeps its choice
// per type in the settings ("%@_backup" or "%@_restore").
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ContactsBackup/DSNormalCheckCell.h"
#include "ContactsBackup/DSTypeListViewController.h"
#include "ContactsBackup/DSScreenSupport.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class CustomAlertView;
class DSTypePickerController;
class DSNormalCheckCell;

class DSTypePickerControllerDelegate {
public:
    virtual ~DSTypePickerControllerDelegate() = default;
    virtual void typePickerControllerDidFinishWithArray(DSTypePickerController& picker, const std::vector<int>& types) = 0;
};

class DSTypePickerController : public DSTypeListViewController, public DSCheckmarkCellDelegate {
public:
    static constexpr double kRowHeight = 60;

    explicit DSTypePickerController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);
    ~DSTypePickerController() override;
    std::string className() const override { return "DSTypePickerController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void checkmarkCellCheckButtonTapped(ui::TableViewCell& cell) override;

    // Whether a type may be checked now.
    virtual bool canBePicked(int type) { return (void)type, true; }
    void buttonTapped();

    // Adds every row whose stored state is checked (none stored counts as checked), unless it is
    // the calendar while its count runs, or it cannot be picked.
    void initCheckedIndexSetWithBackupFlag(bool backup);
    void setCheckValueWithBackupFlag(bool backup, ui::IndexPath indexPath);
    // A toast at the top (0), middle (1) or bottom (2) in place of the last one.
    void showCustomAlertViewWithMsg(const std::string& message, int position);

    const std::set<int>& checkedIndexSet() const { return checkedRows_; }
    std::set<int>& checkedIndexSet() { return checkedRows_; }
    bool isChecked(int row) const { return checkedRows_.count(row) != 0; }
    ui::Button& actionButton() const { return *actionButton_; }
    ui::Label& lblIndicator() const { return *lblIndicator_; }
    ui::ImageView& imgvTableBg() const { return *imgvTableBg_; }
    CustomAlertView* customAlertView() const { return customAlertView_.get(); }

    DSTypePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(DSTypePickerControllerDelegate* d) { delegate_ = d; }

    // The warning under the button: emptied (height 0) for an empty text.
    void setIndicatorText(const std::string& text);
    // The warning for what the app may not access now: the text key for the address book alone,
    // the calendars alone and both; none when both are allowed.
    void showAuthorisationWarning(const char* const (&keys)[3]);

protected:
    // Rebuilds the checked rows from the stored states and reloads the list.
    void reloadChoices(bool backup);
    // A row that can be chosen shows its title in full and turns grey when tapped; any other
    // row's title shows as inactive.
    static void dressRow(DSNormalCheckCell& cell, bool pickable);

private:
    std::set<int> checkedRows_;
    std::shared_ptr<CustomAlertView> customAlertView_;
    std::shared_ptr<ui::ImageView> imgvTableBg_;
    std::shared_ptr<ui::Button> actionButton_;
    std::shared_ptr<ui::Label> lblIndicator_;
    DSTypePickerControllerDelegate* delegate_ = nullptr;
};

