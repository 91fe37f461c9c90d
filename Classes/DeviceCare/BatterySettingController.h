#pragma once
// The battery settings: the charge-complete alert's switch, the quiet hours during which it stays
// silent (a wheel of start and end) and the battery's age (a wheel of BatteryHealthy.plist), which
// scales every remaining-use time of the battery screen.
#include <memory>
#include <string>
#include <vector>

#include "UI/PickerView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class CustomPickerView;
class CustomSwitchCell;

class BatterySettingController : public ui::ViewController,
                                 ui::TableViewDataSource,
                                 ui::TableViewDelegate,
                                 ui::PickerViewDataSource,
                                 ui::PickerViewDelegate {
public:
    // The charge-complete alert's switch: the text "1" (on) or "0" (off).
    static constexpr const char* kChargeCompleteAlertKey = "KeyChargeCompleteAlert";
    // The quiet hours without a stored window: 23:00 to 08:00.
    static constexpr long kDefaultStart = 82800, kDefaultEnd = 28800;
    static constexpr double kPickerHeight = 216;
    static constexpr double kSlide = 0.5;
    // Components of the quiet-hours wheel.
    enum { kStartHour, kStartMinute, kTo, kEndHour, kEndMinute };

    // Whether now, `offset` seconds on, lies in the quiet hours (the window's ends included; one
    // whose start lies after its end crosses midnight).
    static bool isInTipFreeTime(long offset);
    // The stored window in seconds after midnight, with the default when both ends are 0.
    static std::pair<long, long> tipFreeTime();

    BatterySettingController();
    ~BatterySettingController() override;
    std::string className() const override { return "BatterySettingController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void switchChanged();
    // Slides the quiet-hours wheel up, or down when it is up; the age wheel likewise.
    void setTipFreeTime();
    void setUseTime();
    void dismissPicker();
    // Writes the wheel's start and end to the settings.
    void setWorkTimeFromDatePicker();
    void batteryHealthSelected();

    ui::TableView& tableView() const { return *tableView_; }
    ui::PickerView& datePicker() const { return *datePicker_; }
    CustomPickerView& agePicker() const { return *customPicer_; }
    CustomSwitchCell& tip() const { return *tip_; }
    ui::Label& workingTimeLable() const { return *workingTimeLable_; }
    ui::Label& timeLabel() const { return *timeLabel_; }
    ui::Button& dismissButton() const { return *btnDismissPicker_; }
    bool isPickerUp(const ui::View& picker) const;

    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 40; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 5; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override;
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;
    std::optional<double> widthForComponent(ui::PickerView&, int component) override;
    void didSelectRow(ui::PickerView&, int row, int component) override;

private:
    void slide(ui::View& picker, bool up);
    void putPickerAway(ui::View& picker);
    void refreshWorkingTime();
    long pickedStart() const;
    long pickedEnd() const;

    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::string> minutes_, hours_;
    std::shared_ptr<ui::PickerView> datePicker_;
    std::shared_ptr<CustomSwitchCell> tip_;
    std::shared_ptr<ui::Label> workingTimeLable_;
    std::shared_ptr<ui::Button> btnDismissPicker_;
    std::shared_ptr<CustomPickerView> customPicer_;
    std::shared_ptr<ui::Label> timeLabel_;
};
