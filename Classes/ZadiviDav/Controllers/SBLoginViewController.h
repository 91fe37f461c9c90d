#pragma once
// The vault's login: the password on the safe door, typed on the app's own keyboard. Type 0 enters
// the vault (the entry container is its delegate and opens the door); type 1 checks the current
// password before a change and leads on to the new-password screens.
//
// Wrong passwords are counted by the data layer. With the lockout on, the last three tries are
// announced and the tenth locks the vault for 24 hours; the same lock follows ten wrong security
// answers. A locked screen takes no touches until the lock's time is over.
#include <memory>
#include <string>

#include "UI/AlertView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class SBLoginView;

class SBLoginViewControllerDelegate {
public:
    virtual ~SBLoginViewControllerDelegate() = default;
    // The password was right (or a registration finished): open the vault.
    virtual void loginSuccessfully() = 0;
    // Leave the vault for the home panel (after a lock alert); nothing by default.
    virtual void popToRootViewController() {}
};

class SBLoginViewController : public BasicViewController, public ui::AlertViewDelegate {
public:
    enum LoginType { kEnter = 0, kCheckOriginal = 1 };

    SBLoginViewController();
    ~SBLoginViewController() override;
    std::string className() const override { return "SBLoginViewController"; }

    int loginType() const { return loginType_; }
    void setLoginType(int type) { loginType_ = type; }
    SBLoginViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(SBLoginViewControllerDelegate* d) { delegate_ = d; }  // not owned
    // The entry container (type 0): the reset screen and the return button reach the vault's
    // navigation through it. Not owned.
    ui::ViewController* parentController() const { return parentController_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }

    SBLoginView& loginView();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void clickedKey(signed char key, CustomKeyboard& keyboard) override;
    // The button inside the field.
    void audioWillPlay();
    // Checks the typed password; true when it was right.
    bool audioFormatCheck();
    void btnDeleteClick();
    void btnForgetClick();
    void goBackSetting();
    void clearInput();
    void showWarningMessage(const std::string& text);
    void alertShowPwdInputWarning(const std::string& text);
    void showLockKeyboardAlertView();
    void showMaxWrongInputAlertViewWithMessage(const std::string& text);

    // The lock.
    void checkLockKeyboardWithAlertFlag(bool showAlert);
    void enableLogin();
    void disableLogin();
    bool needUnlockKeyboard();

    void becomeInputFirstResponder();
    void resignInputFirstResponder();
    void keyboardWillShow(const fnd::Notification& notification) override;
    void keyboardWillHide(const fnd::Notification& notification) override;
    void keyboardDidHide() override;
    // Stops observing the application's activity notifications (none are observed here).
    void removeAllApplicationNotification();

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // For the tests: the alerts as they stand.
    ui::AlertView* alertViewWarning() const { return alertViewWarning_.get(); }
    ui::AlertView* alertViewLock() const { return alertViewLock_.get(); }
    ui::AlertView* alertViewMaxWrongInput() const { return alertViewMaxWrongInput_.get(); }

private:
    void dismissLockAlerts();

    std::shared_ptr<SBLoginView> loginv_;
    SBLoginViewControllerDelegate* delegate_ = nullptr;
    ui::ViewController* parentController_ = nullptr;
    bool isLoginSuccessful_ = false;
    int loginType_ = kEnter;
    std::shared_ptr<ui::AlertView> alertViewWarning_, alertViewLock_, alertViewMaxWrongInput_;
};
