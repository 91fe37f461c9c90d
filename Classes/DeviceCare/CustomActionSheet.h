#pragma once
// An older battery-age chooser that nothing opens: an action sheet with room for a wheel of the
// ages of BatteryHealthy.plist, starting on the standard user defaults' "SelectedRow" (2 when
// absent); its button stores the wheel's row there and posts "usedTimeHasSelectedNotification".
#include <memory>
#include <vector>

#include "DeviceCare/BatteryHealthy.h"
#include "UI/ActionSheet.h"
#include "UI/PickerView.h"

namespace fnd {
class UserDefaults;
}

class CustomActionSheet : public ui::ActionSheet,
                          ui::ActionSheetDelegate,
                          ui::PickerViewDataSource,
                          ui::PickerViewDelegate {
public:
    CustomActionSheet(const std::string& title, const std::string& decisionButtonTitle);
    ~CustomActionSheet() override;
    std::string className() const override { return "CustomActionSheet"; }

    ui::PickerView& pickerView() const { return *pickerView_; }
    const std::vector<BatteryAge>& listData() const { return listData_; }

    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) override;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override { return int(listData_.size()); }
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;

private:
    fnd::UserDefaults& userDefaults_;
    std::vector<BatteryAge> listData_;
    std::shared_ptr<ui::PickerView> pickerView_;
};
