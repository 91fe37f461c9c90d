/*
 * Runs the settings screen: it builds the view, answers row taps by pushing a login or help
 * screen, and turns the protection switch into a stored setting. Flags set just before a login is
 * pushed say what that login is for. Switching protection off is stored at once, while switching
 * it on waits for the alert's answer. The alert and the "No account" notice are built on first use
 * and kept, so the alert's delegate and the notice's timer are managed as the screen comes and
 * goes.
 */
#include "PasswordKeeper/Controllers/SettingViewController.h"

#include "Foundation/RunLoop.h"
#include "PasswordKeeper/Controllers/HelpViewController.h"
#include "PasswordKeeper/Controllers/PCLoginViewController.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "UI/Switch.h"

namespace {
// Names the delayed hiding of the notice; scheduling and cancelling must use the same key.
constexpr const char* kIndicatorStop = "indicatorStop";
}

SettingViewController::~SettingViewController() {
    // The delayed call captures a bare `this`, and the alert points back here as its delegate, so
    // both ties are cut before the object goes.
    fnd::RunLoop::main().cancelPerforms(this);
    if (alertEnablePwdProtect_) alertEnablePwdProtect_->setDelegate(nullptr);
}

void SettingViewController::loadView() {
    settingv_ = std::make_shared<SettingView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    setView(settingv_);
}

void SettingViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    settingv_->setUpTitle(keeper::text("Settings"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    settingv_->addBackBtnTarget(this, [this] { btnBackClick(); }, ui::ControlEventTouchUpInside);
    settingv_->addSwitchTarget(this, [this] { confirmSwitchCtlStatues(); }, ui::ControlEventValueChanged);
    settingv_->setDelegate(this);
    isFromSetting = isModifyAppPassword = false;
}

void SettingViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // Restores the link that viewWillDisappear may have cut, so that a kept alert reports its
    // buttons here again.
    if (alertEnablePwdProtect_) alertEnablePwdProtect_->setDelegate(this);
    isModifyAppPassword = false;
}

void SettingViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    if (alertEnablePwdProtect_ && alertEnablePwdProtect_->isVisible()) {
        // The delegate goes first, so the forced dismissal below cannot reach
        // alertViewClickedButtonAtIndex and be stored as a Cancel.
        alertEnablePwdProtect_->setDelegate(nullptr);
        alertEnablePwdProtect_->dismissWithClickedButtonIndex(1, false);
    }
}

void SettingViewController::settingViewDidSelectRowAtIndexPath(SettingView&, ui::IndexPath indexPath) {
    auto* nav = navigationController();
    switch (indexPath.section) {
    case 0:
        playBtnClickSound();
        isModifyAppPassword = true;
        if (nav) nav->pushViewController(std::make_shared<PCLoginViewController>(), true);
        break;
    case 2: {
        playBtnClickSound();
        auto accounts = DataManager::sharedDataManager().getAllUserInformation();
        // A missing list counts as an empty one: the notice appears, no login is pushed and the
        // erase flags stay as they were.
        if (!accounts || accounts->empty()) return showAlert();
        isFromSetting = isEraseAllAccount = true;
        if (nav) nav->pushViewController(std::make_shared<PCLoginViewController>(), true);
        break;
    }
    case 3:
        playBtnClickSound();
        if (nav) nav->pushViewController(std::make_shared<HelpViewController>(), true);
        break;
    default: break;
    }
}

void SettingViewController::confirmSwitchCtlStatues() {
    if (!settingv_->getSwitchValue()) return settingv_->setUserDefaultValue(false);
    if (!alertEnablePwdProtect_)
        alertEnablePwdProtect_ = std::make_shared<ui::AlertView>(
            keeper::text("Enable anti-hack"),
            keeper::text("If you enter the wrong password over 10 times,\n you can not access the protected data in 24 hours."),
            this, keeper::text("OK"), std::vector<std::string>{keeper::text("Cancel")});
    alertEnablePwdProtect_->setDelegate(this);
    alertEnablePwdProtect_->show();
}

void SettingViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert != alertEnablePwdProtect_.get()) return;
    // Index 0 is the OK button and 1 is Cancel, so OK stores true and Cancel stores false.
    settingv_->setUserDefaultValue(buttonIndex == 0);
}

void SettingViewController::btnBackClick() { btnRetClick(); }

void SettingViewController::showAlert() {
    if (!indicatorNoAccount_) {
        indicatorNoAccount_ = std::make_shared<IndicatorView>(ui::Rect(110, 197, 100, 80), IndicatorView::DarkBoxWithSpinner);
        indicatorNoAccount_->setIndicator(keeper::text("No account"), false);
        view()->addSubview(indicatorNoAccount_);
    }
    auto& loop = fnd::RunLoop::main();
    // Drops a hide still pending from an earlier tap. With taps at 0 and 0.7 seconds the notice
    // goes at 1.7, not at 1.0 in the middle of its second showing.
    loop.cancelPerforms(this, kIndicatorStop);
    indicatorNoAccount_->setAlpha(1);
    indicatorNoAccount_->setHidden(false);
    loop.performAfter(this, kIndicatorStop, kNoAccountSeconds, [this] { indicatorStop(); });
}

// Hides the notice but keeps it in the view, which is why showAlert has to restore both alpha and
// visibility on reuse.
void SettingViewController::indicatorStop() {
    if (!indicatorNoAccount_) return;
    indicatorNoAccount_->setAlpha(0);
    indicatorNoAccount_->setHidden(true);
}
