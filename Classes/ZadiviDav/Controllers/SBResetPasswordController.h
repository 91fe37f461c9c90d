#pragma once
// A forgotten vault password: the stored security question and its answer. A right answer loads the
// vault's file key and leads to the new-password screens, which store that same key under the new
// password, so nothing stored is lost. With the lockout on, wrong answers count towards the same
// 24-hour lock as wrong passwords; while it holds the screen takes no touches.
#include <memory>
#include <string>

#include "UI/AlertView.h"
#include "UI/TextField.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class SBResetPasswordView;

class SBResetPasswordController : public BasicViewController, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
public:
    SBResetPasswordController();
    ~SBResetPasswordController() override;
    std::string className() const override { return "SBResetPasswordController"; }

    // The controller that owns the vault's navigation (the entry container); not owned. Asked to
    // leave the vault when a lock alert goes.
    ui::ViewController* parentController() const { return parentController_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }

    SBResetPasswordView& resetView();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void btnResetPwdClick();
    void checkLockKeyboardWithAlertFlag(bool showAlert);
    void enableLogin();
    void disableLogin();
    bool needUnlockKeyboard();
    void showLockKeyboardAlertView();
    void showMaxWrongInputAlertViewWithMessage(const std::string& message);

    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    ui::AlertView* alertViewLock() const { return alertViewLock_.get(); }
    ui::AlertView* alertViewMaxWrongInput() const { return alertViewMaxWrongInput_.get(); }

private:
    std::shared_ptr<SBResetPasswordView> resetPwdView_;
    std::shared_ptr<ui::AlertView> alertViewLock_, alertViewMaxWrongInput_;
    ui::ViewController* parentController_ = nullptr;
};
