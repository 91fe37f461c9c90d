#pragma once
// The battery screen: the battery picture with its level and a four-digit time (to full while
// charging, of use otherwise), the three charge stages with their progress, and a table of how long
// the remaining charge lasts for each activity of this device. It alerts once per charge when
// charging completes, outside the quiet hours; it leads to the care tips and the battery settings
// and, once, promotes the companion battery application. While on screen it is the charge model's
// delegate.
#include <memory>
#include <string>
#include <vector>

#include "DeviceCare/ChargeStateMachine.h"
#include "Foundation/Value.h"
#include "HomePanel/ProductRecommendView.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class BatteryStatusView;

class BatteryViewController : public ui::ViewController,
                              public ChargeStateMachineDelegate,
                              ui::TableViewDataSource,
                              ui::TableViewDelegate,
                              ProductRecommendDelegate,
                              ui::AlertViewDelegate {
public:
    static constexpr double kRowHeight = 36;
    static constexpr double kStatusHeight = 147, kStatusChargingHeight = 208;
    static constexpr double kTableTop = 146, kTableChargingTop = 220;
    // Hours of use a full battery gives with nothing running.
    static constexpr float kUseHoursPerCharge = 18.0f;
    enum CellTag { kIconTag = 10, kNameTag = 11, kTimeTag = 12, kLineTag = 13 };

    BatteryViewController();
    ~BatteryViewController() override;
    std::string className() const override { return "BatteryViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void tipAction();
    void settingsAction();

    void stateMachineChangeFromState(ChargeStateMachine&, int fromState, int toState, float level, double time) override;
    void stateMachineReviseToState(ChargeStateMachine&, int state, float level, double time) override;
    void stateMachineReviseRemenantTime(ChargeStateMachine&, double time) override;

    // The stage panel for a state and level (the stage index from the level, or from how much of
    // the trickle phase has run) and whether the screen shows charging.
    void refreshCurrentChargeState(int state, float level);
    // The stage index shown for a state: -1 (none) to 5; `trickleTime` and `remanentTime` are the
    // model's, for states 4 and 5.
    static long chargeStageIndex(int state, float level, double trickleTime, double remanentTime);
    void refreshChargingState(bool charging);
    void setChargingFrame(bool charging);
    void showRemnantChargingTime(long seconds);
    void gotoNotCharging();
    void gotoFastCharging();
    void gotoComplementaryCharging();
    void gotoTrickleCharging();
    void gotoFullCharging();
    void chargeDidComplete();
    void showChargeCompleteAlert();

    // The table's rows: the activities of BatteryInformation.plist this device has hours for.
    void filterDeviceFunctions();
    // How long the charge lasts for row `index`, scaled by the battery's age.
    std::string availableTimeStringAtIndex(int index) const;
    void applicationDidBecomeActiveOfBattery();
    void batteryHealthSelected();
    // The stand-by time of the charge; nothing shows it.
    std::string remainUseTime() const;
    void lowPowerWarning();

    void productRecommendCompleteAnimation(ProductRecommendView& view) override;
    void _removeProductRecommendation();
    void alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return int(listData_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

    BatteryStatusView& statusView() const { return *statusView_; }
    ui::TableView& bottomTableView() const { return *bottomTableView_; }
    const fnd::Array& listData() const { return listData_; }
    const std::string& platform() const { return platform_; }
    bool hasShowChargeCompleteAlert() const { return hasShowChargeCompleteAlert_; }
    ProductRecommendView* promotion() const { return prView_.get(); }
    ui::Button& tipButton() const { return *tipButton_; }

private:
    // A charge time above 0 shown as it is; otherwise the use the model's level gives.
    void showTime(double chargeTime);
    void _changeChargeMachineDelegateAndUpdateUI();
    static float modelLevel();

    std::shared_ptr<ui::TableView> bottomTableView_;
    std::shared_ptr<ui::ImageView> tableTopLine_;
    fnd::Array listData_;
    std::string platform_;
    bool hasShowChargeCompleteAlert_ = false;
    std::shared_ptr<BatteryStatusView> statusView_;
    std::shared_ptr<ui::Button> tipButton_;
    std::shared_ptr<ProductRecommendView> prView_;
};
