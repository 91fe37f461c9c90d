/*
 * A picker wheel that is its own data source and delegate. BatteryHealthy supplies the rows and
 * keeps the chosen one, so the choice outlasts the view.
 */
#include "DeviceCare/CustomPickerView.h"

#include "Foundation/NotificationCenter.h"

const char* const kUsedTimeHasSelectedNotification = "usedTimeHasSelectedNotification";

// The rows are loaded in the initializer list, before the wheel gets a data source that could be
// asked for them.
CustomPickerView::CustomPickerView(const ui::Rect& frame) : ui::PickerView(frame), listData_(BatteryHealthy::rows()) {
    showsSelectionIndicator = true;
    setDataSource(this);
    setDelegate(this);
    updateSelectedRow();
}

CustomPickerView::~CustomPickerView() {
    setDelegate(nullptr);
    setDataSource(nullptr);
}

void CustomPickerView::updateSelectedRow() { selectRow(BatteryHealthy::selectedRow().value_or(0), 0, false); }

int CustomPickerView::numberOfRowsInComponent(ui::PickerView&, int) { return int(listData_.size()); }

std::optional<std::string> CustomPickerView::titleForRow(ui::PickerView&, int row, int) {
    if (row < 0 || row >= int(listData_.size())) return std::nullopt;
    return listData_[std::size_t(row)].duration;
}

// Stores first and posts second: the notification carries no row, so observers must look the
// choice up.
void CustomPickerView::didSelectRow(ui::PickerView&, int row, int) {
    BatteryHealthy::setSelectedRow(row);
    fnd::NotificationCenter::defaultCenter().post(kUsedTimeHasSelectedNotification);
}
