#pragma once
// The steps of a new master password: step 0 takes it, step 1 takes it again and either sets it (a
// first visit) or starts re-enciphering every account with it under a waiting overlay (a change),
// and the confirmation door follows. A change's pass stops when the app resigns active and resumes
// on its return; when the store reports that the pass failed, the overlay closes with an alert.
#include <memory>
#include <string>

#include "PasswordKeeper/Controllers/KeeperPassFollower.h"
#include "UI/AlertView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class PCRegisterView;
class PCRegisterDoneView;

class PCRegisterViewController : public BasicViewController, private KeeperPassFollower {
public:
    // What follows once the keyboard has gone.
    enum KeyboardHideType { kHideNothing = 0, kHideGoBack = 1, kHideGoOn = 3 };
    static constexpr double kFocusDelay = 0.35;
    static constexpr double kDoneDelay = 0.1;

    PCRegisterViewController();
    ~PCRegisterViewController() override;
    std::string className() const override { return "PCRegisterViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    PCRegisterView& registerv() const { return *registerv_; }
    int step() const { return intStep_; }
    void setStep(int step) { intStep_ = step; }
    bool isModified() const { return bIsModified_; }
    void setIsModified(bool modified) { bIsModified_ = modified; }
    void setStrPwd(const std::string& password) { strPwd_ = password; }
    void setParentController(ui::ViewController* parent) { parentController_ = parent; }  // not owned

    void btnRegisterClick();
    void validatePassword();
    void goToNextPage();
    void goToPrePage();
    void clickedKey(signed char key, CustomKeyboard& keyboard) override;
    void btnDeleteClick();
    void clearInput();
    void hideKeyBoard();

    void updateAllUserInfos();
    void updateAllUserInfosDone() override;
    void updateAllUserInfosFailed() override;
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;

    void keyboardWillShow(const fnd::Notification& notification) override;
    void keyboardWillHide(const fnd::Notification& notification) override;
    void keyboardDidHide() override;

    // The failure alert of a change's pass, while shown.
    ui::AlertView* alertUpdateFailed() const { return alertUpdateFailed_.get(); }

private:
    void showWarningMessage(const std::string& message);

    std::shared_ptr<PCRegisterView> registerv_;
    std::shared_ptr<ui::AlertView> alertUpdateFailed_;
    std::string strPwd_;
    int intStep_ = 0;
    bool bIsModified_ = false;
    int keyboardHideType_ = kHideNothing;
    bool bShouldUpdate_ = false, isCorrectReg_ = false, bBtnRetClick_ = false, bBtnRegisterClick_ = false;
    ui::ViewController* parentController_ = nullptr;
};

// The door that confirms a new master password; "I remember it" acts once: it opens the door onto
// the list after a first visit and returns to the list after a change.
class PCRegisterDoneViewController : public BasicViewController {
public:
    std::string className() const override { return "PCRegisterDoneViewController"; }
    void loadView() override;
    void viewDidLoad() override;

    PCRegisterDoneView& doneView() const { return *doneView_; }
    bool isModified() const { return bIsModified_; }
    void setIsModified(bool modified) { bIsModified_ = modified; }
    void btnConfirmClick();
    void returnRootView();

private:
    std::shared_ptr<PCRegisterDoneView> doneView_;
    bool bIsModified_ = false, bComfirmClicked_ = false;
};
