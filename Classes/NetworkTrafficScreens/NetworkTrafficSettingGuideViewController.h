/*
 * One object answers for the table, the picker, the sheet, the alerts, the location manager and
 * the number entry. The owner hands over the home screen, and if it wants the alert flags cleared
 * also the callback, before the guide ends. Loading the view notes the starting values in
 * entries_, later edits go through that object, and each exit either keeps or undoes them. The
 * switch, the remembered row and the save flag are the state that the callbacks share.
 */
#pragma once
// The guide that asks a new user for the traffic settings before the traffic home screen first
// shows: the plan and this month's use, the text-message query, real-time monitoring with its tip,
// and while monitoring is on the warning percentage and the erasing of places. Every entry goes
// to the recorder at once; leaving by any way but "完成设置" undoes the entries.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Device/LocationManager.h"
#include "NetworkTrafficScreens/AlertTextViewController.h"
#include "NetworkTrafficScreens/TrafficGuideEntries.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/IndexPath.h"
#include "UI/PickerView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

// Forward declarations suffice for the shared_ptr members and plain pointer getters; callers that
// use the objects need the full headers.
class CustomPicker;
class CustomSwitch;

class NetworkTrafficSettingGuideViewController : public ui::ViewController,
                                                 public ui::TableViewDataSource,
                                                 public ui::TableViewDelegate,
                                                 public ui::PickerViewDataSource,
                                                 public ui::PickerViewDelegate,
                                                 public ui::ActionSheetDelegate,
                                                 public ui::AlertViewDelegate,
                                                 public dev::LocationManagerDelegate,
                                                 public AlertTexttDelegate {
public:
    // Marks the info button inside the monitoring row, so the cell code can look for an existing
    // one before it adds another.
    enum { kInfoButtonTag = 10000 };

    NetworkTrafficSettingGuideViewController();
    ~NetworkTrafficSettingGuideViewController() override;
    std::string className() const override { return "NetworkTrafficSettingGuideViewController"; }

    // The home screen to show when the guide ends.
    void setNetworkTrafficCtrl(std::shared_ptr<ui::ViewController> home) { networkTrafficCtrl_ = std::move(home); }
    // Clears the application's two low-traffic alert flags (Finish does).
    std::function<void()> clearLowTrafficAlertFlags;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Six rows while monitoring is on, otherwise four.
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 50; }
    std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 50; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    // The count comes from the same list as the titles, so the two cannot drift apart.
    int numberOfRowsInComponent(ui::PickerView&, int) override { return int(listArray_.size()); }
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int) override;
    void didPresentActionSheet(ui::ActionSheet& sheet) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;
    void didUpdateToLocation(dev::LocationManager&, const dev::Location& newLocation,
                             const dev::Location* oldLocation) override;

    void userDidSelect(ui::IndexPath ip);
    // Called with the text of the number entry; userDidSelect() has to run first, as it sets both
    // the row and today's lower limit.
    void setTextFieldValue(const std::string& text) override;
    void showWarningPointPicker();
    void _confirmWarningPointPicker();
    void _cancelWarningPointPicker();
    void changeSwitch();
    // Goes from the recorder to the switch, whereas changeSwitch() goes from the switch to the
    // recorder.
    void adjustLocationSerivceSwitch();
    void reverseMonitoringSectionSetting();
    void clearLocation();
    void clearLocationConfirmed();
    void _sendMessage();
    void _showTipsWithStartLocation();
    void _saveUserSettingData();     // Finish
    void _pushWWANNetworkTrafficCtrl();  // Skip
    void _popMe();                   // Back
    void _immediateEnterNetworkTrafficView();
    // Despite its name it saves nothing: it undoes the entries unless Finish was chosen.
    void _reSaveData();
    void _enterBackground();
    void _activeApp();

    ui::TableView& tableView() const { return *tableView_; }
    // Null until viewDidLoad() has made the switch.
    CustomSwitch* thresholdSwich() const { return thresholdSwich_.get(); }
    // Null before the view loads, and also afterwards if the picker's interface could not be
    // loaded.
    CustomPicker* picker() const { return picker_.get(); }
    const TrafficGuideEntries& entries() const { return entries_; }
    bool shouldSaveData() const { return bShouldSaveData_; }

private:
    void showAlert(const std::shared_ptr<ui::AlertView>& alert);

    std::vector<std::string> listArray_;
    std::shared_ptr<CustomPicker> picker_;
    // Created only when the location permission has not been decided yet, and it keeps updating
    // until the destructor stops it.
    std::shared_ptr<dev::LocationManager> locationManager_;
    std::optional<ui::IndexPath> selectedIndexPath_;
    // May be null; Finish and Skip then settle the entries but push no screen.
    std::shared_ptr<ui::ViewController> networkTrafficCtrl_;
    std::shared_ptr<ui::TableView> tableView_;
    TrafficGuideEntries entries_;
    // Set by Finish alone and not reset in this class, so from then on _reSaveData() returns
    // without undoing.
    bool bShouldSaveData_ = false;
    std::shared_ptr<CustomSwitch> thresholdSwich_;
    // Kept so that the destructor can detach the delegate of the last sheet shown.
    std::shared_ptr<ui::ActionSheet> sheet_;
    // Weak, so the guide does not prolong an alert's life and has to lock an entry before using
    // it.
    std::vector<std::weak_ptr<ui::AlertView>> alerts_;
    // In megabytes, refreshed each time a number entry opens and not while it is open.
    double todayMB_ = 0;
    // Guards the switch and the row changes; recursive because adjustLocationSerivceSwitch() calls
    // reverseMonitoringSectionSetting() while holding it.
    std::recursive_mutex lock_;
};
