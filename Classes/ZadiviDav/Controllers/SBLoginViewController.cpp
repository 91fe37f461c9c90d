#include "ZadiviDav/Controllers/SBLoginViewController.h"

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Controllers/SBRegisterViewController.h"
#include "ZadiviDav/Controllers/SBResetPasswordController.h"
#include "ZadiviDav/Controllers/VaultLockout.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Entry/SBLoginView.h"

namespace {
using namespace vaultscreens;



}  // namespace

SBLoginViewController::SBLoginViewController() = default;

SBLoginViewController::~SBLoginViewController() {
    fnd::RunLoop::main().cancelPerforms(this);
    if (loginv_) loginv_->clearAllTargets();
    for (auto* alert : {alertViewWarning_.get(), alertViewLock_.get(), alertViewMaxWrongInput_.get()})
        if (alert) {
            alert->setDelegate(nullptr);
            alert->dismissUnheard();
        }
}

SBLoginView& SBLoginViewController::loginView() {
    view();
    return *loginv_;
}

void SBLoginViewController::loadView() {
    loginv_ = std::make_shared<SBLoginView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    setView(loginv_);
}

void SBLoginViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    SBLoginView& v = *loginv_;
    const auto title = [&](const char* key) {
        v.setUpTitle(text(key), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    };
    v.addRightBtnTarget(this, [this] { audioWillPlay(); }, ui::ControlEventTouchUpInside);
    v.setUpReturnButtonWithTarget(this, [this] { goBackSetting(); }, ui::ControlEventTouchUpInside);
    v.btnForget().setHidden(true);
    if (loginType_ == kCheckOriginal) {
        title("Input original password");
        v.setRightBtnTitle(text("Confirm"));
        v.setPlaceHolder(text("Please input original password"));
    } else {
        title("Velto Privacy Space");
        // A user still on the password of the earlier photo vault is asked for that one.
        v.setPlaceHolder(text(Configuration::objectForKey("KeyNewPrivacySpace").truth()
                                  ? "Please input login password"
                                  : "Please input original Pyxomel login password"));
        v.setRightBtnTitle(text("Enter"));
        v.btnForget().addTarget(this, [this] { btnForgetClick(); }, ui::ControlEventTouchUpInside);
    }
    v.showPlaceHolder();
    isLoginSuccessful_ = false;
    stopAutoLock();
}

void SBLoginViewController::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    addKeyboardObserver();
    checkLockKeyboardWithAlertFlag(true);
    isLoginSuccessful_ = false;
    if (loginType_ == kEnter) {
        auto question = vaultData().getAudioFormatWithFile(kVaultUser);
        loginv_->btnForget().setHidden(!question || question->empty());
    }
}

void SBLoginViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    removeKeyboardObserver();
    // A covered door keeps no typed password (the old one, under a change's steps).
    loginv_->setTxtFValue("");
}

// ---- Keys and buttons ----

void SBLoginViewController::clickedKey(signed char key, CustomKeyboard&) {
    switch (key) {
    case KeyCode::kDelete: btnDeleteClick(); return;
    case 8: loginv_->setTxtFValue(""); return;  // the left special key: empty the field
    case 10: audioFormatCheck(); return;       // the right special key: check
    case KeyCode::kShift:
    case KeyCode::kLayoutSwitch: return;
    default: break;
    }
    if (key < 32 || key > 126) return;
    if (loginv_->getPassword().empty()) loginv_->clearTxtfPwdWarningWithResetRotation(false);
    loginv_->appendTxtfValue(std::string(1, char(key)));
}

void SBLoginViewController::audioWillPlay() {
    if (!view()->isUserInteractionEnabled()) return;
    const bool right = audioFormatCheck();
    if (!right || loginType_ != kCheckOriginal) return;
    auto next = std::make_shared<SBRegisterViewController>();
    next->setRegisterType(SBRegisterViewController::kChangePassword);
    if (auto* nav = navigationController()) nav->pushViewController(next, true);
}

bool SBLoginViewController::audioFormatCheck() {
    isLoginSuccessful_ = false;
    const std::string password = loginv_->getPassword();
    const std::size_t n = fnd::text::utf16Length(password);
    if (n >= 1 && n <= SBPasswordInputView::kMaxPasswordLength && vaultData().canPlayAudio(password, kVaultUser)) {
        loginv_->resignInputFirstResponder();
        isLoginSuccessful_ = true;
        vaultData().updateWrongLoginPasswordTimes(0);
        view()->setUserInteractionEnabled(false);
        return true;
    }
    shakeWarning();
    if (n == 0) {
        showWarningMessage(text("Your password is empty"));
        return false;
    }
    const int m = vaultData().getMaxWrongLoginPasswordTimes();
    if (loginType_ != kEnter || m < 1) {
        showWarningMessage(text("Wrong Password"));
        return false;
    }
    const int c = vaultData().getWrongLoginPasswordTimes() + 1;
    vaultData().updateWrongLoginPasswordTimes(c);
    const int left = m - c;
    showWarningMessage(fnd::format(text("Wrong password, you can input %d times"), {left}));
    if (c >= m) {
        vaultData().setLockKeyboardTimeWithDate(fnd::Clock::now());
        disableLogin();
        showLockKeyboardAlertView();
    } else if (left >= 2 && left <= 3) {
        alertShowPwdInputWarning(fnd::format(
            text("You only have %d chances to try to input password,if more than attempt times, you can not access the "
                 "protected data in privacy space in 24 hours."),
            {left}));
    } else if (left == 1) {
        alertShowPwdInputWarning(text("Your last chance to try passwords, if the password you input is still wrong, you can "
                                      "not access the protected data in privacy space in 24 hours."));
    }
    return false;
}

void SBLoginViewController::btnDeleteClick() {
    if (loginv_->getPassword().empty()) {
        loginv_->clearTxtfPwdWarningWithResetRotation(true);
        loginv_->showPlaceHolder();
    }
    loginv_->removeACharFromPassword();
}

void SBLoginViewController::btnForgetClick() {
    auto reset = std::make_shared<SBResetPasswordController>();
    reset->setParentController(parentController_);
    if (auto* nav = navigationController()) nav->pushViewController(reset, true);
}

void SBLoginViewController::goBackSetting() {
    playBtnClickSound();
    if (parentController_) {
        clearInput();
        if (auto* nav = parentController_->navigationController()) nav->popViewControllerAnimated(false);
    } else if (auto* nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

void SBLoginViewController::clearInput() {
    loginv_->clearTxtfPwdWarningWithResetRotation(true);
    loginv_->setTxtFValue("");
    loginv_->stopSound();
}

void SBLoginViewController::showWarningMessage(const std::string& message) { loginv_->showWarningMessage(message, kWarningColor); }

// ---- Alerts ----

void SBLoginViewController::alertShowPwdInputWarning(const std::string& message) {
    alertViewWarning_ = std::make_shared<ui::AlertView>(text("Warning"), message, nullptr, text("I know it"));
    alertViewWarning_->show();
}

void SBLoginViewController::showLockKeyboardAlertView() {
    if (!alertViewLock_)
        alertViewLock_ = std::make_shared<ui::AlertView>(
            text("App locked"), text("You enter the wrong password over 10 times, you can not access the protected data in 24 hours."),
            this, text("OK"));
    alertViewLock_->setDelegate(this);
    alertViewLock_->show();
}

void SBLoginViewController::showMaxWrongInputAlertViewWithMessage(const std::string& message) {
    if (!alertViewMaxWrongInput_)
        alertViewMaxWrongInput_ = std::make_shared<ui::AlertView>(text("App locked"), message, this, text("OK"));
    alertViewMaxWrongInput_->setMessage(message);
    alertViewMaxWrongInput_->setDelegate(this);
    if (!alertViewMaxWrongInput_->isVisible()) alertViewMaxWrongInput_->show();
}

void SBLoginViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) {
    if (&alert != alertViewLock_.get() && &alert != alertViewMaxWrongInput_.get()) return;
    if (delegate_) delegate_->popToRootViewController();
}

void SBLoginViewController::dismissLockAlerts() {
    if (alertViewMaxWrongInput_) alertViewMaxWrongInput_->dismissUnheard();
    if (alertViewLock_) alertViewLock_->dismissUnheard();
}

// ---- The lock ----

void SBLoginViewController::checkLockKeyboardWithAlertFlag(bool showAlert) {
    const VaultLockout lock = VaultLockout::current(vaultData());
    if (!lock.isLocked()) {
        enableLogin();
        return;
    }
    disableLogin();
    if (showAlert) showMaxWrongInputAlertViewWithMessage(VaultLockout::remainingText(lock.remaining()));
}

void SBLoginViewController::enableLogin() {
    VaultLockout::cancelUnlock(this);
    dismissLockAlerts();
    VaultLockout::clearReachedCounts(vaultData());
    startAutoLock();
    view()->setUserInteractionEnabled(true);
    loginv_->becomeInputFirstResponder();
}

void SBLoginViewController::disableLogin() {
    loginv_->resignInputFirstResponder();
    view()->setUserInteractionEnabled(false);
    stopAutoLock();
    VaultLockout::scheduleUnlock(vaultData(), this, [this] { enableLogin(); });
}

bool SBLoginViewController::needUnlockKeyboard() { return !VaultLockout::current(vaultData()).isLocked(); }

// ---- Responders and the keyboard ----

void SBLoginViewController::becomeInputFirstResponder() {
    if (needUnlockKeyboard()) loginv_->becomeInputFirstResponder();
}

void SBLoginViewController::resignInputFirstResponder() { loginv_->resignInputFirstResponder(); }

void SBLoginViewController::keyboardWillShow(const fnd::Notification& notification) {
    CommonData::sharedCommonData().getASCIINumericSignKeyboard()->setLeftBtnTitle(text("Remove"));
    BasicViewController::keyboardWillShow(notification);
}

void SBLoginViewController::keyboardWillHide(const fnd::Notification&) { loginv_->resignInputFirstResponder(); }

void SBLoginViewController::keyboardDidHide() {
    if (!isLoginSuccessful_ || loginType_ == kCheckOriginal) return;
    isLoginSuccessful_ = false;
    if (delegate_) delegate_->loginSuccessfully();
}

void SBLoginViewController::removeAllApplicationNotification() { removeApplicationObserver(); }
