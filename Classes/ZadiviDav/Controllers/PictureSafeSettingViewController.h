/*
 * Declares one controller that answers its table, its picker and its alert, so their callbacks
 * meet in a single object and share its fields. The table's shape is fixed here by constants,
 * while the picker's rows come from pickerArray_, which viewDidLoad fills. The static functions
 * turn a chooser row into stored seconds and back, and need no instance.
 */
#pragma once
// The vault settings: change the password or the security question, the idle time after which the
// open vault locks, the wrong-password lockout and the file order. Every choice is stored at once.
#include <functional>
#include <memory>
#include <vector>

#include "UI/PickerView.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

namespace ui {
class Button;
}
class ZadiviDavSettingView;

class PictureSafeSettingViewController : public BasicViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public ui::PickerViewDataSource,
                                         public ui::PickerViewDelegate,
                                         public ui::AlertViewDelegate {
public:
    // Marks the lockout alert, so that the click handler ignores alerts with another tag.
    static constexpr int kAntiViolenceAlertTag = 1223;
    static constexpr int kSeparatorTag = 1224;
    // The chooser's rows as stored seconds; 0 never locks.
    static const std::vector<int>& autoLockTimes();
    // The chooser row of a stored time; a time that is none of them is row 0.
    static int rowOfAutoLockTime(double seconds);

    PictureSafeSettingViewController() = default;
    ~PictureSafeSettingViewController() override;
    std::string className() const override { return "PictureSafeSettingViewController"; }

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }

    void changePassWord();
    void showPickerView(int show);
    void hidePickerView(int);
    void confirmOpenAnti();

    // These three dereference their pointers unchecked, so they may be called only after
    // viewDidLoad has made the views.
    ZadiviDavSettingView& settingView() const { return *settingView_; }
    ui::PickerView& pickerView() const { return *pickerView_; }
    ui::Button& dismissPicker() const { return *dismissPicker_; }

    // Table
    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    // Sections 0 and 1 have two rows and section 2 has one. cellForRowAtIndexPath and
    // didSelectRowAtIndexPath test for the same positions.
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 2 ? 1 : 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 20; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) override;
    // Chooser
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    // Zero until viewDidLoad has run. The size has to equal that of autoLockTimes(), which
    // didSelectRow indexes with the same row.
    int numberOfRowsInComponent(ui::PickerView&, int) override { return int(pickerArray_.size()); }
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int) override;
    void didSelectRow(ui::PickerView&, int row, int) override;
    // Lockout confirmation
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    // Also installed as the controller's view, and owner of the lockout switch that the table cell
    // displays.
    std::shared_ptr<ZadiviDavSettingView> settingView_;
    std::vector<std::string> pickerArray_;
    std::shared_ptr<ui::PickerView> pickerView_;
    // Visible while the picker is open; a tap on it closes the picker.
    std::shared_ptr<ui::Button> dismissPicker_;
    // Null until the lockout switch is first turned on.
    std::shared_ptr<ui::AlertView> alertAntiVoilence_;
};
