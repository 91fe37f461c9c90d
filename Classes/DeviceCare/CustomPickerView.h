#pragma once
// The battery-age wheel: a row per age of BatteryHealthy.plist, starting on the stored choice; a
// turn to a row stores it and posts "usedTimeHasSelectedNotification".
#include <vector>

#include "DeviceCare/BatteryHealthy.h"
#include "UI/PickerView.h"

extern const char* const kUsedTimeHasSelectedNotification;

class CustomPickerView : public ui::PickerView, ui::PickerViewDataSource, ui::PickerViewDelegate {
public:
    explicit CustomPickerView(const ui::Rect& frame);
    ~CustomPickerView() override;
    std::string className() const override { return "CustomPickerView"; }

    const std::vector<BatteryAge>& listData() const { return listData_; }
    // Turns the wheel to the stored choice again (the first row when none is stored).
    void updateSelectedRow();

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override;
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;
    void didSelectRow(ui::PickerView&, int row, int component) override;

private:
    std::vector<BatteryAge> listData_;
};
