/*
 * Shows the stored security question, checks the typed answer and, when it is right, pushes the
 * new-password screen in its reset mode. Wrong answers are counted in the vault data while a
 * maximum is set, and reaching it starts the lock. disableLogin and enableLogin are the two halves
 * of that lock: the first freezes the screen and schedules the second. Each appearance checks the
 * lock again, so one begun earlier also holds here.
 */
#include "ZadiviDav/Controllers/SBResetPasswordController.h"

#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Controllers/SBLoginViewController.h"
#include "ZadiviDav/Controllers/SBRegisterViewController.h"
#include "ZadiviDav/Controllers/VaultLockout.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"
#include "ZadiviDav/Views/Entry/SBResetPasswordView.h"

namespace {
using namespace vaultscreens;


}  // namespace

SBResetPasswordController::SBResetPasswordController() = default;

// The scheduled work, the answer field and the alerts all refer to this object. The view and
// alerts are shared and may live longer, so their delegates are cleared first; each pointer is
// null if its object was never created.
SBResetPasswordController::~SBResetPasswordController() {
    fnd::RunLoop::main().cancelPerforms(this);
    if (resetPwdView_) resetPwdView_->txtfAnswer().setDelegate(nullptr);
    for (auto* alert : {alertViewLock_.get(), alertViewMaxWrongInput_.get()})
        if (alert) {
            alert->setDelegate(nullptr);
            alert->dismissUnheard();
        }
}

SBResetPasswordView& SBResetPasswordController::resetView() {
    view();
    return *resetPwdView_;
}

void SBResetPasswordController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    resetPwdView_ = std::make_shared<SBResetPasswordView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    setView(resetPwdView_);
    SBResetPasswordView& v = *resetPwdView_;
    v.setUpTitle(text("Reset Password"), ui::Font::boldSystemFontOfSize(19), ui::Color::whiteColor());
    v.setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    v.btnResetPwd().addTarget(this, [this] { btnResetPwdClick(); }, ui::ControlEventTouchUpInside);
    v.txtfAnswer().setPlaceholder(text("Please input your answer"));
    v.txtfAnswer().setDelegate(this);
    // Without a stored question the field is simply left empty.
    v.txtfQuestion().setText(vaultData().getAudioFormatWithFile(kVaultUser).value_or(""));
}

void SBResetPasswordController::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    // Focus comes before the lock check on purpose: disableLogin takes it away again on a locked
    // screen. In the reverse order the keyboard would come up over a lock.
    resetPwdView_->txtfAnswer().becomeFirstResponder();
    checkLockKeyboardWithAlertFlag(true);
}

// The Return key does the same as the button, and true is returned even when the answer was
// refused.
std::optional<bool> SBResetPasswordController::textFieldShouldReturn(ui::TextField&) {
    btnResetPwdClick();
    return true;
}

void SBResetPasswordController::btnResetPwdClick() {
    TextFieldWarning& answer = resetPwdView_->txtfAnswer();
    // An empty answer only earns a warning; it returns before the counting and so never brings the
    // lock closer.
    if (answer.text().empty()) {
        answer.setWarning(text("Answer is empty"));
        if (vaultData().getOpenSoundStatus()) shakeWarning();
        return;
    }
    if (vaultData().checkAudioFormatWithFile(answer.text(), kVaultUser)) {
        // A right answer ends the run of wrong ones, so the next mistake counts from 1 again.
        vaultData().setPasswordErrTimes(0);
        auto next = std::make_shared<SBRegisterViewController>();
        next->setRegisterType(SBRegisterViewController::kResetPassword);
        if (auto* nav = navigationController()) nav->pushViewController(next, true);
        return;
    }
    answer.setWarning(text("Your answer is wrong"));
    shakeWarning();
    // The answer opens the vault as the password does: with the lockout on it is counted, and the
    // maximum locks both screens for the same 24 hours.
    const int m = vaultData().getMaxWrongLoginPasswordTimes();
    // A maximum below 1 means the lockout is off, and wrong answers are then not counted at all.
    if (m < 1) return;
    const int c = vaultData().getPasswordErrTimes() + 1;
    vaultData().setPasswordErrTimes(c);
    // With a maximum of 10, a stored count of 8 becomes 9 and returns here; a stored 9 becomes 10
    // and goes on to lock.
    if (c < m) return;
    // The start of the lock is written before disableLogin, which passes the same vault data to
    // the unlock scheduling.
    vaultData().setLockKeyboardTimeWithDate(fnd::Clock::now());
    disableLogin();
    showLockKeyboardAlertView();
}

// ---- The lock ----

void SBResetPasswordController::checkLockKeyboardWithAlertFlag(bool showAlert) {
    const VaultLockout lock = VaultLockout::current(vaultData());
    if (!lock.answersLocked()) {
        enableLogin();
        return;
    }
    disableLogin();
    if (showAlert) showMaxWrongInputAlertViewWithMessage(VaultLockout::remainingText(lock.remaining()));
}

// Runs both when the scheduled unlock fires and when a check finds no lock, so it must work on a
// screen that was never disabled. The alerts are created on first use, hence the null tests.
void SBResetPasswordController::enableLogin() {
    VaultLockout::cancelUnlock(this);
    if (alertViewLock_) alertViewLock_->dismissUnheard();
    if (alertViewMaxWrongInput_) alertViewMaxWrongInput_->dismissUnheard();
    VaultLockout::clearReachedCounts(vaultData(), false);
    startAutoLock();
    view()->setUserInteractionEnabled(true);
    resetPwdView_->txtfAnswer().becomeFirstResponder();
}

// Mirrors enableLogin: focus, touches and auto-lock are switched off here and back on there. A
// change to one needs its counterpart in the other.
void SBResetPasswordController::disableLogin() {
    resetPwdView_->txtfAnswer().resignFirstResponder();
    view()->setUserInteractionEnabled(false);
    stopAutoLock();
    VaultLockout::scheduleUnlock(vaultData(), this, [this] { enableLogin(); });
}

// True means that no answer lock is in force, including when there never was one.
bool SBResetPasswordController::needUnlockKeyboard() { return !VaultLockout::current(vaultData()).answersLocked(); }

void SBResetPasswordController::showLockKeyboardAlertView() {
    if (!alertViewLock_)
        alertViewLock_ = std::make_shared<ui::AlertView>(
            text("App locked"),
            text("Sorry, You have tried to answer the safe question more than 10 times. The app will be unusable in 24 hours."),
            this, text("OK"));
    // The alert is kept and reused, so the visibility test stops a repeated call from showing it
    // twice.
    if (!alertViewLock_->isVisible()) alertViewLock_->show();
}

void SBResetPasswordController::showMaxWrongInputAlertViewWithMessage(const std::string& message) {
    if (!alertViewMaxWrongInput_) alertViewMaxWrongInput_ = std::make_shared<ui::AlertView>(text("App locked"), message, this, text("OK"));
    // The remaining time differs at each call, and the constructor's text serves only the first,
    // so the message is set again every time.
    alertViewMaxWrongInput_->setMessage(message);
    if (!alertViewMaxWrongInput_->isVisible()) alertViewMaxWrongInput_->show();
}

void SBResetPasswordController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) {
    if (&alert != alertViewLock_.get() && &alert != alertViewMaxWrongInput_.get()) return;
    // The parent is held as a plain view controller, so the cast asks whether it also implements
    // the login delegate. If it does not, or no parent is set, closing the alert leaves the user
    // on this screen.
    if (auto* owner = dynamic_cast<SBLoginViewControllerDelegate*>(parentController_)) owner->popToRootViewController();
}
