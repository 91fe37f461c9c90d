#pragma once
// The keeper's login behind the safe door. At the keeper's entry it counts wrong passwords and, with
// the anti-hack switch on, locks the keeper for 24 hours after ten of them, warning when three or
// fewer tries remain. Pushed from the keeper's settings it asks for the master password again before
// erasing every account or before a change of the master password; there nothing is counted.
#include <memory>
#include <optional>
#include <string>

#include "UI/AlertView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class PCLoginView;
class SettingViewController;
namespace fnd {
struct Date;
}

class PCLoginViewControllerDelegate {
public:
    virtual ~PCLoginViewControllerDelegate() = default;
    virtual void loginSuccessfully() = 0;
};

// The keeper's lockout, read from its settings row: locked while a limit is set, the wrong count
// has reached it and less than a day has gone since the lock started. A start later than `now`
// (the clock was set back) is moved to `now`, so that no lock lasts beyond 24 hours from then on.
namespace keeperlock {
constexpr double kLockoutSeconds = 86400;
// Seconds of the lockout still to run, or none when the keeper is not locked.
std::optional<double> remainingSeconds();
// "... you can use it after %d hours %d minutes" (or minutes only) for that many seconds left.
std::string lockedMessage(double remaining);
}  // namespace keeperlock

class PCLoginViewController : public BasicViewController, public ui::AlertViewDelegate {
public:
    static constexpr int kEraseConfirmTag = 2046;
    static constexpr double kEraseDelay = 0.05;
    static constexpr double kEraseDoneDelay = 0.8;

    PCLoginViewController();
    ~PCLoginViewController() override;
    std::string className() const override { return "PCLoginViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    PCLoginView& loginv() const { return *loginv_; }
    bool isLogin() const { return bIsLogin_; }
    void setIsLogin(bool login) { bIsLogin_ = login; }
    void setDelegate(PCLoginViewControllerDelegate* d) { delegate_ = d; }  // not owned
    void setParentController(ui::ViewController* parent) { parentController_ = parent; }  // not owned

    void validatePassword();
    void btnLoginClick();
    void clickedKey(signed char key, CustomKeyboard& keyboard) override;
    void btnDeleteClick();
    void clearInput();
    void goBackSetting();

    bool needUnlockKeyboard() const { return !keeperlock::remainingSeconds(); }
    void checkLockKeyboard();
    void enableLogin();
    void disableLogin();

    void keyboardWillShow(const fnd::Notification& notification) override;
    void keyboardWillHide(const fnd::Notification& notification) override;
    void keyboardDidHide() override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    bool eraseMode() const;
    bool changeMode() const;
    void showWarningMessage(const std::string& message);
    void alertShowPwdInputWarning(int remaining);
    void showLockKeyboardAlertView();
    void showMaxWrongInputAlertViewWithMessage(const std::string& message);
    void eraseAllAccounts();
    void eraseAllAccountsDone();

    std::shared_ptr<PCLoginView> loginv_;
    std::shared_ptr<SettingViewController> settingVc_;
    std::shared_ptr<ui::AlertView> alertViewWarning_, alertViewLock_, alertViewMaxWrongInput_, alertEraseAllCounts_;
    bool bIsLoginSuccessful_ = false, isErasePwd_ = false, bModifyAppPassword_ = false, bIsLogin_ = false;
    ui::ViewController* parentController_ = nullptr;
    PCLoginViewControllerDelegate* delegate_ = nullptr;
};
