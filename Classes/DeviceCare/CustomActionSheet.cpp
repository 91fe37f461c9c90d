/*
 * Puts a picker wheel inside an action sheet and acts as data source and delegate for the wheel
 * and as delegate for itself. The row travels from the user defaults to the wheel on construction,
 * and back on a button press.
 */
#include "DeviceCare/CustomActionSheet.h"

#include "DeviceCare/CustomPickerView.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/UserDefaults.h"

namespace {
constexpr const char* kSheetRowKey = "SelectedRow";
}

// Fourteen line breaks under the title leave the room the wheel takes.
CustomActionSheet::CustomActionSheet(const std::string& title, const std::string& decisionButtonTitle)
    : ui::ActionSheet(title + std::string(14, '\n'), nullptr, decisionButtonTitle, ""),
      userDefaults_(fnd::UserDefaults::standard()),
      listData_(BatteryHealthy::rows()) {
    setDelegate(this);
    pickerView_ = std::make_shared<ui::PickerView>(ui::Rect(0, 40, 320, 216));
    pickerView_->showsSelectionIndicator = true;
    pickerView_->setDataSource(this);
    pickerView_->setDelegate(this);
    // A missing or non-numeric entry falls back to row 2.
    const fnd::Value stored = userDefaults_.objectForKey(kSheetRowKey);
    pickerView_->selectRow(stored.isNumber() ? int(stored.asInt()) : 2, 0, false);
    addSubview(pickerView_);
}

// The wheel is shared and may outlive the sheet, so its bare pointers back to the sheet are
// cleared.
CustomActionSheet::~CustomActionSheet() {
    pickerView_->setDelegate(nullptr);
    pickerView_->setDataSource(nullptr);
}

std::optional<std::string> CustomActionSheet::titleForRow(ui::PickerView&, int row, int) {
    if (row < 0 || row >= int(listData_.size())) return std::nullopt;
    return listData_[std::size_t(row)].duration;
}

void CustomActionSheet::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int) {
    // The button index is ignored: any press stores the row. Storing precedes posting, so an
    // observer that reads the defaults finds the new row.
    userDefaults_.setInteger(pickerView_->selectedRowInComponent(0), kSheetRowKey);
    fnd::NotificationCenter::defaultCenter().post(kUsedTimeHasSelectedNotification);
}
