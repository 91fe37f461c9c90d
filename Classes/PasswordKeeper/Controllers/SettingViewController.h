#pragma once
// The keeper's settings: change the master password and erase every account (both behind the master
// password again), the anti-hack lockout switch, and help.
#include <memory>
#include <string>

#include "PasswordKeeper/Views/SettingView.h"
#include "UI/AlertView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class IndicatorView;

class SettingViewController : public BasicViewController, public SettingViewDelegate, public ui::AlertViewDelegate {
public:
    static constexpr double kNoAccountSeconds = 1.0;

    ~SettingViewController() override;
    std::string className() const override { return "SettingViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    SettingView& settingv() const { return *settingv_; }
    // What the login pushed next asks for.
    bool isModifyAppPassword = false;
    bool isEraseAllAccount = false;
    bool isFromSetting = false;

    void settingViewDidSelectRowAtIndexPath(SettingView&, ui::IndexPath indexPath) override;
    void confirmSwitchCtlStatues();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void btnBackClick();
    void showAlert();
    void indicatorStop();
    // The "No account" notice, once shown.
    IndicatorView* indicatorNoAccount() const { return indicatorNoAccount_.get(); }

private:
    std::shared_ptr<SettingView> settingv_;
    std::shared_ptr<ui::AlertView> alertEnablePwdProtect_;
    std::shared_ptr<IndicatorView> indicatorNoAccount_;
};
