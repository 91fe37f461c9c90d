/*
 * Checks the master password in three modes: the keeper's entry, erasing every account, and
 * changing the password. The mode comes from the settings screen found in the navigation stack and
 * its flags; without that screen this is the entry, the one mode where wrong tries count.
 * validatePassword() is the centre: it sets the result flags, which btnLoginClick() reads for the
 * two settings modes and keyboardDidHide() reads to tell the delegate. The wrong count and the
 * lock's start live in the store, so checkLockKeyboard() works the lockout out afresh at each
 * appearance, and disableLogin() sets a timer that ends it through enableLogin().
 */
#include "PasswordKeeper/Controllers/PCLoginViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/Controllers/PCRegisterViewController.h"
#include "PasswordKeeper/Controllers/PasswordListViewController.h"
#include "PasswordKeeper/Controllers/SettingViewController.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "PasswordKeeper/Views/PCLoginView.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"

namespace {
constexpr const char* kEnableLogin = "enableLogin";
}  // namespace

namespace keeperlock {

std::optional<double> remainingSeconds() {
    DataManager& s = keeper::store();
    const int limit = s.getMaxWrongLoginPasswordStatus();
    // A limit of 0 or less means that no lockout is in force, whatever the count says.
    if (limit <= 0 || s.getWrongLoginPasswordTimes() != limit) return std::nullopt;
    auto start = s.getLockKeyboardTime();
    if (!start) return std::nullopt;  // a missing start counts as long past
    // A start still to come (the clock was set back) counts as now, here only: stored earlier, it
    // would end the lock early once the clock is put right.
    const double elapsed = std::max(0.0, fnd::Clock::now().since(*start));
    if (elapsed > kLockoutSeconds) return std::nullopt;
    return kLockoutSeconds - elapsed;
}

std::string lockedMessage(double remaining) {
    // Whole hours first, then the whole minutes of the rest: 5400 seconds give h = 1 and mm = 30.
    // Under one hour only minutes are shown, and 40 seconds, which would give 0, are shown as 1
    // minute.
    const long h = long(remaining / 3600);
    long mm = long((remaining - 3600.0 * double(h)) / 60);
    if (h >= 1)
        return fnd::format(keeper::text("You can not access the protected data in 24 hours， you can use it after %d hours %d minutes"),
                           {h, mm});
    if (mm == 0) mm = 1;
    return fnd::format(keeper::text("You can not access the protected data in 24 hours， you can use it after %d minutes"), {mm});
}

}  // namespace keeperlock

PCLoginViewController::PCLoginViewController() = default;

PCLoginViewController::~PCLoginViewController() {
    // The delayed calls capture a bare `this` and the alerts may still be on screen, so both are
    // cut loose here.
    fnd::RunLoop::main().cancelPerforms(this);
    for (auto* a : {alertViewWarning_.get(), alertViewLock_.get(), alertViewMaxWrongInput_.get(), alertEraseAllCounts_.get()})
        if (a) a->setDelegate(nullptr);
}

void PCLoginViewController::loadView() {
    loginv_ = std::make_shared<PCLoginView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    setView(loginv_);
}

// Erasing wins when both flags are set, because changeMode() excludes eraseMode(). Both are false
// without a settings screen, and both read its flags live, so a mode ends as soon as its flag is
// cleared.
bool PCLoginViewController::eraseMode() const { return settingVc_ && settingVc_->isEraseAllAccount; }
bool PCLoginViewController::changeMode() const { return settingVc_ && !eraseMode() && settingVc_->isModifyAppPassword; }

void PCLoginViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    loginv_->addRightBtnTarget(this, [this] { btnLoginClick(); }, ui::ControlEventTouchUpInside);
    // The settings screen is expected second in the stack, right above the root. If another class
    // stands there the cast gives null and the screen behaves as the keeper's entry.
    if (auto* nav = navigationController(); nav && nav->viewControllers().size() > 1)
        settingVc_ = std::dynamic_pointer_cast<SettingViewController>(nav->viewControllers()[1]);
    loginv_->setUpReturnButtonWithTarget(this, [this] { goBackSetting(); }, ui::ControlEventTouchUpInside);
    const bool settingsMode = eraseMode() || changeMode();
    loginv_->setRightBtnTitle(keeper::text(settingsMode ? "Confirm" : "Login"));
    loginv_->showPlaceHolder(keeper::text(changeMode() ? "Input original password" : "Please input login password"));
}

void PCLoginViewController::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    // Undoes the disabling that a right password left behind. It has to come before
    // checkLockKeyboard(), which disables the input again while a lockout runs.
    loginv_->setUserInteractionEnabled(true);
    addKeyboardObserver();
    checkLockKeyboard();
    bIsLoginSuccessful_ = false;
}

void PCLoginViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    removeKeyboardObserver();
    // A covered login keeps no typed password (the old one, under a change's steps).
    loginv_->setTxtFValue("");
    if (alertEraseAllCounts_) {
        // The delegate goes first, so that closing the alert from here cannot reach
        // alertViewClickedButtonAtIndex() and pop a screen that is already leaving. Index 1 is
        // Cancel.
        alertEraseAllCounts_->setDelegate(nullptr);
        if (alertEraseAllCounts_->isVisible()) alertEraseAllCounts_->dismissWithClickedButtonIndex(1, false);
    }
}

// ---- typing ----

void PCLoginViewController::clickedKey(signed char key, CustomKeyboard&) {
    switch (key) {
    case 8: return loginv_->setTxtFValue("");
    case 10: return validatePassword();
    case KeyCode::kShift:
    case KeyCode::kLayoutSwitch: return;
    case KeyCode::kDelete: return btnDeleteClick();
    default: break;
    }
    loginv_->typeCharacter(char(key));
}

void PCLoginViewController::btnDeleteClick() {
    loginv_->deleteBackward();
}

void PCLoginViewController::clearInput() {
    loginv_->clearTxtfPwdWarningWithResetRotation(false);
    loginv_->setTxtFValue("");
}

void PCLoginViewController::showWarningMessage(const std::string& message) {
    loginv_->showWarningMessage(message, keeper::kWarningColor);
}

// ---- checking ----

void PCLoginViewController::btnLoginClick() {
    // In the two settings modes validatePassword() reports through isErasePwd_ or
    // bModifyAppPassword_. A wrong password leaves both false, and the method stops before the
    // question or the next screen.
    if (eraseMode()) {
        playBtnClickSound();
        validatePassword();
        if (!isErasePwd_) return;
        if (!alertEraseAllCounts_)
            alertEraseAllCounts_ = std::make_shared<ui::AlertView>(
                keeper::text("Erase all account"),
                keeper::text("This action will erase all accounts in the password-protecter, Do you really want to clear?"),
                this, keeper::text("OK"), std::vector<std::string>{keeper::text("Cancel")});
        // The alert is reused, and viewWillDisappear() may have taken its delegate away, so it is
        // set again before each showing.
        alertEraseAllCounts_->setDelegate(this);
        alertEraseAllCounts_->setTag(kEraseConfirmTag);
        alertEraseAllCounts_->show();
    } else if (changeMode()) {
        playBtnClickSound();
        validatePassword();
        if (!bModifyAppPassword_ || !navigationController()) return;
        auto next = std::make_shared<PCRegisterViewController>();
        next->setIsModified(true);
        navigationController()->pushViewController(next, true);
    } else if (loginv_->isUserInteractionEnabled()) {
        validatePassword();
    }
}

void PCLoginViewController::validatePassword() {
    std::string typed = loginv_->getPassword();
    const std::size_t n = fnd::text::utf16Length(typed);
    // All three results are cleared first, so that an earlier success cannot carry over into this
    // try.
    bIsLoginSuccessful_ = isErasePwd_ = bModifyAppPassword_ = false;
    // The length is checked first, so an input outside the allowed range counts as wrong without
    // being handed to the store. The typed copy is wiped right after, on both paths.
    const bool right = n >= keeper::kMasterPasswordMinLength && n <= keeper::kMasterPasswordMaxLength && keeper::store().isRightInputPassword(typed);
    wipeSecret(typed);
    if (right) {
        loginv_->resignInputFirstResponder();
        bIsLoginSuccessful_ = true;
        if (eraseMode()) isErasePwd_ = true;
        else if (changeMode()) bModifyAppPassword_ = true;
        // A right password in any mode starts the count of wrong tries again from zero.
        keeper::store().updateWrongLoginPasswordTimes(0);
        // Blocks a second press while the screen moves on; viewDidAppear() enables the input
        // again.
        loginv_->setUserInteractionEnabled(false);
        return;
    }
    shakeWarning();
    // An empty field gets a warning but does not use up a try.
    if (n == 0) return showWarningMessage(keeper::text("Your password is empty"));
    showWarningMessage(keeper::text("Wrong Password"));
    // Asked again from the settings the password may be wrong any number of times: no count, no
    // lock.
    if (settingVc_) return;
    const int limit = keeper::store().getMaxWrongLoginPasswordStatus();
    if (limit < 1) return;
    const int wrong = keeper::store().getWrongLoginPasswordTimes() + 1;
    keeper::store().updateWrongLoginPasswordTimes(wrong);
    if (wrong >= limit) {
        // Count and start time must both be stored before disableLogin(), which takes its delay
        // from remainingSeconds(). Without them that would return none, the delay would be 0 and
        // the login would open again at once.
        keeper::store().setLockKeyboardTimeWithDate(fnd::Clock::now());
        disableLogin();
        showLockKeyboardAlertView();
    }
    // With a limit of 10 the seventh wrong try passes 3 and gets the first warning, the ninth
    // passes 1 and gets the last-chance text, and the tenth passes 0, which shows nothing beside
    // the lock alert.
    alertShowPwdInputWarning(limit - wrong);
}

void PCLoginViewController::alertShowPwdInputWarning(int remaining) {
    if (remaining < 1 || remaining > 3) return;
    const std::string message =
        remaining == 1
            ? keeper::text("Your last chance to try passwords, if the password you input is still wrong, you can not access "
                           "the protected data in 24 hours.")
            : fnd::format(keeper::text("You only have %d chances to try to input password,if more than attempt times, you "
                                       "can not access the protected data in 24 hours."),
                          {remaining});
    alertViewWarning_ = std::make_shared<ui::AlertView>(keeper::text("Warning"), message, nullptr, keeper::text("I know it"));
    alertViewWarning_->show();
}

void PCLoginViewController::keyboardWillShow(const fnd::Notification& notification) {
    CommonData::sharedCommonData().getASCIINumericSignKeyboard()->setLeftBtnTitle(keeper::text("Remove"));
    BasicViewController::keyboardWillShow(notification);
}

void PCLoginViewController::keyboardWillHide(const fnd::Notification& notification) {
    BasicViewController::keyboardWillHide(notification, true);
}

void PCLoginViewController::keyboardDidHide() {
    if (!bIsLoginSuccessful_) return;
    // Cleared before the delegate is called, so that one right password is announced once even if
    // the keyboard hides again.
    bIsLoginSuccessful_ = false;
    if (delegate_) delegate_->loginSuccessfully();
}

// ---- lockout ----

void PCLoginViewController::checkLockKeyboard() {
    auto remaining = keeperlock::remainingSeconds();
    if (!remaining) return enableLogin();
    disableLogin();
    showMaxWrongInputAlertViewWithMessage(keeperlock::lockedMessage(*remaining));
}

void PCLoginViewController::disableLogin() {
    loginv_->resignInputFirstResponder();
    loginv_->setUserInteractionEnabled(false);
    auto& loop = fnd::RunLoop::main();
    // Drops a pending unlock first, so that there is one timer at most, set to the time left now.
    // After a restart of the app the same path sets it from the stored start.
    loop.cancelPerforms(this, kEnableLogin);
    const double left = keeperlock::remainingSeconds().value_or(0);
    loop.performAfter(this, kEnableLogin, left, [this] { enableLogin(); });
}

void PCLoginViewController::enableLogin() {
    for (auto* a : {alertViewLock_.get(), alertViewMaxWrongInput_.get()}) {
        if (!a || !a->isVisible()) continue;
        // The delegate is off during the dismissal: a closing that reached it would count as OK
        // and leave the keeper through goBackSetting(). It is put back because both alerts are
        // kept for reuse.
        a->setDelegate(nullptr);
        a->dismissWithClickedButtonIndex(0, false);
        a->setDelegate(this);
    }
    DataManager& s = keeper::store();
    const int limit = s.getMaxWrongLoginPasswordStatus();
    // This also runs when nothing was locked, so a count below the limit must survive: with 4
    // wrong tries of 10 it stays 4. Only a count that reached the limit is cleared, together with
    // the lock's start.
    if (limit > 0 && s.getWrongLoginPasswordTimes() >= limit) {
        s.updateWrongLoginPasswordTimes(0);
        s.setLockKeyboardTimeWithDate(std::nullopt);
    }
    loginv_->setUserInteractionEnabled(true);
    loginv_->becomeInputFirstResponder();
}

void PCLoginViewController::showLockKeyboardAlertView() {
    if (!alertViewLock_)
        alertViewLock_ = std::make_shared<ui::AlertView>(
            keeper::text("App locked"),
            keeper::text("You enter the wrong password over 10 times, you can not access the protected data in 24 hours."),
            this, keeper::text("OK"));
    alertViewLock_->show();
}

void PCLoginViewController::showMaxWrongInputAlertViewWithMessage(const std::string& message) {
    if (!alertViewMaxWrongInput_)
        alertViewMaxWrongInput_ = std::make_shared<ui::AlertView>(keeper::text("App locked"), message, this, keeper::text("OK"));
    else alertViewMaxWrongInput_->setMessage(message);
    if (!alertViewMaxWrongInput_->isVisible()) alertViewMaxWrongInput_->show();
}

// ---- leaving and erasing ----

void PCLoginViewController::goBackSetting() {
    playBtnClickSound();
    if (settingVc_) {
        // The flag lives in the settings screen, which outlasts this one; left set, it would put
        // the next login pushed from there into erase mode.
        settingVc_->isEraseAllAccount = false;
        if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    loginv_->setTxtFValue("");
    keeper::store().clearInputPwd();
    // At the entry this screen belongs to an inner navigation stack, so leaving means popping the
    // parent's own stack.
    if (parentController_)
        if (auto* nav = parentController_->navigationController()) nav->popViewControllerAnimated(true);
}

void PCLoginViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Index 0 is OK. Everything else ends in goBackSetting(): Cancel on the erase question, and OK
    // on the two lock alerts, which thereby leaves the keeper.
    if (alert.tag() == kEraseConfirmTag && &alert == alertEraseAllCounts_.get() && buttonIndex == 0) {
        fnd::RunLoop::main().performAfter(this, "eraseAllAccounts", kEraseDelay, [this] { eraseAllAccounts(); });
        return;
    }
    goBackSetting();
}

void PCLoginViewController::eraseAllAccounts() {
    // The erase shows its outcome in the screen's loading layer for a moment before leaving.
    if (keeper::store().eraseAllUserAccounts()) createLoadingViewWithIndicator(keeper::text("Erase successfully"), 0);
    fnd::RunLoop::main().performAfter(this, "eraseAllAccountsDone", kEraseDoneDelay, [this] { eraseAllAccountsDone(); });
}

void PCLoginViewController::eraseAllAccountsDone() {
    hideLoadingView();
    if (settingVc_) settingVc_->isEraseAllAccount = false;
    auto* nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // In a stack of list, settings and login the size is 3 and the list is at index 0. It has to
    // be marked before the pop, while the positions still count from this screen; the cast skips a
    // screen of another class.
    if (stack.size() >= 3)
        if (auto* list = dynamic_cast<PasswordListViewController*>(stack[stack.size() - 3].get())) list->setDataChanged(true);
    nav->popViewControllerAnimated(true);
}
