#pragma once
// The new vault password, typed twice on the safe door: step 0 takes it, step 1 confirms it. Type 0
// is the first registration (the security question follows and stores both), type 1 the new
// password after a right security answer, type 2 a change from the vault settings; for types 1
// and 2 step 1 re-enciphers the credentials under the new password.
#include <memory>
#include <string>

#include "ZadiviDav/Controllers/BasicViewController.h"

class SBRegisterView;
class SBStartViewController;

class SBRegisterViewController : public BasicViewController {
public:
    enum RegisterType { kFirstRegistration = 0, kResetPassword = 1, kChangePassword = 2 };
    // Why the keyboard is going down.
    enum KeyboardHideType { kHidePlain = 0, kHideGoBack = 1, kHideGoOn = 3 };

    SBRegisterViewController();
    ~SBRegisterViewController() override;
    std::string className() const override { return "SBRegisterViewController"; }

    int step() const { return step_; }
    void setStep(int step) { step_ = step; }
    int registerType() const { return registerType_; }
    void setRegisterType(int type) { registerType_ = type; }
    // At step 1, the password typed at step 0.
    const std::string& strPwd() const { return strPwd_; }
    void setStrPwd(const std::string& pwd) { strPwd_ = pwd; }
    // The entry container for type 0, handed on to step 1; not owned.
    ui::ViewController* parentController() const { return parentController_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }

    SBRegisterView& registerView();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The button inside the field.
    void audioDonePlay();
    // Checks the typed password and does the step's work; true when the step was accepted.
    bool audioFormatCheck();
    void goToNextPage();
    void goToPrePage();
    void btnRetClick();
    void clickedKey(signed char key, CustomKeyboard& keyboard) override;
    void btnDeleteClick();
    void showWarningMessage(const std::string& text);
    void keyboardWillShow(const fnd::Notification& notification) override;
    void keyboardWillHide(const fnd::Notification& notification) override;
    void keyboardDidHide() override;

private:
    // The entry container when it runs this screen's navigation.
    SBStartViewController* entryContainer() const;
    // The first warning the typed password earns, empty when it passes.
    std::string warningFor(const std::string& password) const;
    void refuse(const std::string& warning);

    std::shared_ptr<SBRegisterView> registerv_;
    int step_ = 0;
    int registerType_ = kFirstRegistration;
    std::string strPwd_;
    ui::ViewController* parentController_ = nullptr;
    int keyboardHideType_ = kHidePlain;
    bool btnRegisterClick_ = false;  // a press of the button is being handled
    bool isCorrectReg_ = false;      // the step was accepted: no going back
    bool btnRetClick_ = false;       // going back has started
};
