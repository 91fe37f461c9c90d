/*
 * One controller is the data source and delegate of its table and picker, and the delegate of its
 * sheets, alerts and number entry, so all their callbacks meet in this class. The table has three
 * sections with row counts of their own, while a single one-column picker serves two kinds of
 * choice. Sheets and alerts have tags declared here, by which a callback can tell them apart. The
 * callbacks share the remembered row, the one switch and the pointers to the sheet and alerts.
 */
#pragma once
// The traffic monitor's settings: the monthly plan, this month's use (a calibration), the billing
// day, the text-message query, real-time monitoring with its warning percentage, and erasing the
// stored places. Every change goes to the recorder (and the warning manager) at once; every row is
// drawn afresh from them.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "NetworkTrafficScreens/AlertTextViewController.h"
#include "NetworkTrafficScreens/MonitoringPrompts.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/IndexPath.h"
#include "UI/PickerView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class CustomSwitch;
namespace ui {
class Label;
}

class NTSettingViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::PickerViewDataSource,
                                public ui::PickerViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::AlertViewDelegate,
                                public AlertTexttDelegate {
public:
    // The class holds a single picker view, so the kind has to tell which of the two lists it is
    // showing.
    enum { kContractDayPicker = 10, kWarningRatePicker = 11 };
    // Two of the alert tags are aliases of constants from MonitoringPrompts.h, so a change there
    // carries over to this class. A new tag has to differ from those two as well as from 605, 608
    // and 800.
    enum { kContractSheetTag = 605, kWarningSheetTag = 608, kClearLocationTag = kClearLocationAlertTag, kAdjustAlertTag = 800,
           kLocationAlertTag = kMonitoringLocationAlertTag };

    NTSettingViewController();
    ~NTSettingViewController() override;
    std::string className() const override { return "NTSettingViewController"; }

    bool onlyShowTrafficAdjust() const { return onlyShowTrafficAdjust_; }
    void setOnlyShowTrafficAdjust(bool only) { onlyShowTrafficAdjust_ = only; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 40; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override;
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int) override;

    void didPresentActionSheet(ui::ActionSheet& sheet) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    void userDidSelect(ui::IndexPath ip);
    // The callback brings only the typed text and not the row it belongs to, so that row has to be
    // remembered before the entry opens.
    void setTextFieldValue(const std::string& text) override;
    void _showPickerWithType(int kind);
    void showContractPicker();
    void showWarningPointPicker();
    void clickConfirmContractDay();
    void clickCancelContractDay();
    void maybeAdjustTraffic();
    void changeSwitch();
    void adjustLocationSerivceSwitch();
    void reverseMonitoringSectionSetting();
    void smsQuery();
    void clearLocation();
    void clearLocationConfirmed();
    bool currentDayIsYuejieri() const;
    void _popMe();

    // The picker row of a warning rate: its 19 rows cover 5 % to 95 %.
    static int warningRateRow(int rate);

    // This getter and the three below it dereference their pointer without a check, so the object
    // must exist before the call.
    ui::TableView& settingsTableView() const { return *settingsTableView_; }
    ui::PickerView& contractDayPicker() const { return *contractDayPicker_; }
    ui::View& contractContainerView() const { return *contractContainerView_; }
    ui::Label& lblTitle() const { return *lblTitle_; }
    // Unlike its neighbours this one returns a plain pointer, which is null while no switch is
    // held; ownership stays with the controller.
    CustomSwitch* thresholdSwich() const { return thresholdSwich_.get(); }
    static int pickerKind();

private:
    // Selects `row` of the picker and presents the sheet that carries it.
    void showPickerSheet(int row, int tag);
    void closeSheet();
    bool onlyShowTrafficAdjust_ = false;
    std::vector<std::string> listArray_;
    // Empty until a row has been remembered, so a reader has to check it before use.
    std::optional<ui::IndexPath> selectedIndexPath_;
    std::shared_ptr<CustomSwitch> thresholdSwich_;
    std::shared_ptr<ui::TableView> settingsTableView_;
    std::shared_ptr<ui::PickerView> contractDayPicker_;
    std::shared_ptr<ui::View> contractContainerView_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::ActionSheet> sheet_;
    // These are owning pointers: a popup stays alive at least as long as its entry here.
    std::vector<std::shared_ptr<ui::PopupView>> alerts_;
    // Recursive, so a method that holds the lock can call another that takes it on the same
    // thread.
    std::recursive_mutex lock_;
};
