/*
 * Sets or changes the master password in two steps, each its own instance of the same class: step
 * 0 takes the password, step 1 has it typed again and compares it with strPwd_. A first
 * registration stores it at once, and the hiding of the keyboard then leads through
 * keyboardDidHide() to goToNextPage(). A change instead starts a pass over the accounts and moves
 * on when its end is announced. The flags for pressed buttons let each screen go forward or back
 * once, and the last screen hands over to the start screen or returns to the root.
 */
#include "PasswordKeeper/Controllers/PCRegisterViewController.h"

#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "PasswordKeeper/Controllers/PCStartViewController.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "PasswordKeeper/Views/PCRegisterDoneView.h"
#include "PasswordKeeper/Views/PCRegisterView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"

namespace {

// The keeper's start screen when it drives this navigation stack (the first visit's registration).
PCStartViewController* startScreenOf(ui::NavigationController* nav) {
    // Null without a navigation controller or with another delegate; callers take that as not
    // being in the first visit.
    return nav ? dynamic_cast<PCStartViewController*>(nav->delegate()) : nullptr;
}
}  // namespace

PCRegisterViewController::PCRegisterViewController() = default;

PCRegisterViewController::~PCRegisterViewController() {
    // The delayed calls capture a bare `this`, so none may be left to fire after this point.
    fnd::RunLoop::main().cancelPerforms(this);
    observePass(false);
    observeActivation(false);
    if (alertUpdateFailed_) alertUpdateFailed_->setDelegate(nullptr);
    wipeSecret(strPwd_);
}

void PCRegisterViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    auto v = view();
    registerv_ = std::make_shared<PCRegisterView>(v->bounds());
    v->addSubview(registerv_);
    registerv_->setStep(intStep_);
    if (intStep_ == 0)
        registerv_->showPlaceHolder(
            keeper::text(bIsModified_ ? "Please enter a new password 6 up to 12" : "Please create a login password (6-12)"));
    keyboardHideType_ = kHideNothing;
    registerv_->addRightBtnTarget(this, [this] { btnRegisterClick(); }, ui::ControlEventTouchUpInside);
    // isCorrectReg_ bars the way back once a step 1 is accepted, and bShouldUpdate_ makes
    // keyboardDidHide() leave the moving on to the pass.
    bShouldUpdate_ = isCorrectReg_ = bBtnRetClick_ = false;
    registerv_->setUpReturnButtonWithTarget(this, [this] { goToPrePage(); }, ui::ControlEventTouchUpInside);
    if (intStep_ == 1 && bIsModified_) {
        // Prepares the overlay with its text and hides it straight away; showLoadingView() brings
        // it up later without needing the text.
        createLoadingViewWithIndicator(keeper::text("Please wait, update the old data with the new password..."), 0);
        hideLoadingView();
    }
}

void PCRegisterViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // Only the second step of a change runs a pass, so only it has something to stop and resume
    // with the app.
    if (intStep_ == 1 && bIsModified_) observeActivation(true);
}

void PCRegisterViewController::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    // validatePassword() disables the input before moving on, so a step that is shown again after
    // going back needs it enabled, and its register button released below.
    registerv_->setUserInteractionEnabled(true);
    auto keyboard = CommonData::sharedCommonData().getASCIINumericSignKeyboard();
    keyboard->setLeftBtnTitle(keeper::text(intStep_ == 0 && !bIsModified_ ? "Remove" : "Back"));
    addKeyboardObserver();
    bBtnRegisterClick_ = false;
    fnd::RunLoop::main().performAfter(this, "becomeInputFirstResponder", kFocusDelay,
                                      [this] { registerv_->becomeInputFirstResponder(); });
}

void PCRegisterViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    removeKeyboardObserver();
    observePass(false);
    if (intStep_ == 1 && bIsModified_) observeActivation(false);
    // A covered step keeps no typed password; it is typed again when the step shows once more.
    registerv_->setTxtFValue("");
}

// ---- typing ----

void PCRegisterViewController::clickedKey(signed char key, CustomKeyboard&) {
    switch (key) {
    case 8:
        // The key follows the title set in viewDidAppear(): "Back" in step 1 and in a change,
        // "Remove" in the first step of a registration. Step 0 of a change hides the keyboard
        // first, and keyboardDidHide() then goes back because of kHideGoBack.
        if (intStep_ == 1) return btnRetClick();
        if (!bIsModified_) return registerv_->btnClearClick();
        keyboardHideType_ = kHideGoBack;
        registerv_->resignInputFirstResponder();
        return;
    case 10:
    case KeyCode::kShift:
    case KeyCode::kLayoutSwitch: return;
    case KeyCode::kDelete: return btnDeleteClick();
    default: break;
    }
    registerv_->typeCharacter(char(key));
}

void PCRegisterViewController::btnDeleteClick() {
    registerv_->deleteBackward();
}

void PCRegisterViewController::clearInput() {
    registerv_->clearTxtfPwdWarningWithResetRotation(false);
    registerv_->setTxtFValue("");
    bBtnRegisterClick_ = false;
}

void PCRegisterViewController::hideKeyBoard() {
    keyboardHideType_ = kHideNothing;
    registerv_->resignInputFirstResponder();
}

void PCRegisterViewController::showWarningMessage(const std::string& message) {
    registerv_->showWarningMessage(message, keeper::kWarningColor);
}

// ---- checking and moving on ----

void PCRegisterViewController::btnRegisterClick() {
    // Ignores a press once the screen is going back, and a second press while the first is being
    // handled. Each refusal must therefore clear bBtnRegisterClick_, or the button would stay
    // dead.
    if (bBtnRetClick_ || bBtnRegisterClick_) return;
    bBtnRegisterClick_ = true;
    playBtnClickSound();
    keyboardHideType_ = kHideGoOn;
    validatePassword();
}

void PCRegisterViewController::validatePassword() {
    std::string typed = registerv_->getPassword();
    const std::size_t n = fnd::text::utf16Length(typed);
    const char* message = nullptr;
    // The first test that fails gives the message, so in step 1 a difference from the first input
    // is reported before a bad length. Five characters in step 0 give the too-short text.
    if (n == 0) message = "Your password is empty";
    else if (intStep_ == 1 && typed != strPwd_) message = "Your password is not same as the first input";
    else if (n < keeper::kMasterPasswordMinLength) message = "Your password is too short, minimum length of the password is 6, up to 12.";
    else if (n > keeper::kMasterPasswordMaxLength) message = "Your password is too long, minimum length of the password is 6, up to 12.";
    std::optional<std::string> current = DataManager::getAppPassword();
    // Overrides a length message: being the old password is reported first. In a registration
    // there is normally no current password and the test is skipped.
    if (intStep_ == 0 && current && typed == *current) message = "Your password is same as old one.";
    // Both comparisons need the plain passwords, so they are finished before the copies are wiped
    // below.
    const bool sameAsCurrent = current && strPwd_ == *current;
    if (current) wipeSecret(*current);
    wipeSecret(typed);
    if (message) {
        shakeWarning();
        showWarningMessage(keeper::text(message));
        bBtnRegisterClick_ = false;
        return;
    }
    registerv_->setUserInteractionEnabled(false);
    if (intStep_ == 0) return goToNextPage();
    if (bIsModified_) {
        // When the password is already the current one there is nothing to re-encrypt, so no pass
        // is started from here.
        if (!sameAsCurrent) {
            showLoadingView();
            // Set before the keyboard hides below: otherwise keyboardDidHide() would open the last
            // screen while the pass is still running.
            bShouldUpdate_ = true;
            updateAllUserInfos();
        }
    } else {
        bShouldUpdate_ = false;
        if (!DataManager::addAppPassword(strPwd_)) {
            // Not set: the door stays for another try, and the entry says the save failed.
            if (auto* start = startScreenOf(navigationController())) start->handleSaveChangeErr();
            registerv_->setUserInteractionEnabled(true);
            bBtnRegisterClick_ = false;
            return;
        }
    }
    // From here goToPrePage() refuses, so an accepted password cannot be left by the back button.
    isCorrectReg_ = true;
    registerv_->resignInputFirstResponder();
}

void PCRegisterViewController::goToNextPage() {
    auto* nav = navigationController();
    if (!nav) return;
    if (registerv_->step() == 0) {
        auto next = std::make_shared<PCRegisterViewController>();
        next->setStep(1);
        next->setIsModified(bIsModified_);
        // The password has to be read before the push, since viewWillDisappear() empties the
        // field. The local copy is wiped once the next step has been given it.
        std::string typed = registerv_->getPassword();
        next->setStrPwd(typed);
        wipeSecret(typed);
        next->setParentController(parentController_);
        nav->pushViewController(next, true);
        return;
    }
    if (auto* start = startScreenOf(nav); start && !bIsModified_) start->setHasEnteredList(true);
    auto done = std::make_shared<PCRegisterDoneViewController>();
    done->setIsModified(bIsModified_);
    nav->pushViewController(done, true);
    // Set, or every account re-enciphered with it: the keeper holds it from here on, and this
    // accepted step cannot be shown again.
    wipeSecret(strPwd_);
}

void PCRegisterViewController::goToPrePage() {
    if (bBtnRetClick_ || isCorrectReg_) return;
    bBtnRetClick_ = true;
    playBtnClickSound();
    auto* nav = navigationController();
    // As the first screen of its stack this one has nothing below it to return to, so it leaves by
    // popping the parent's navigation stack. Otherwise a plain pop shows the previous step or
    // screen.
    if (nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this) {
        if (parentController_)
            if (auto* outer = parentController_->navigationController()) outer->popViewControllerAnimated(true);
        return;
    }
    if (nav) nav->popViewControllerAnimated(true);
}

void PCRegisterViewController::keyboardWillShow(const fnd::Notification& notification) {
    BasicViewController::keyboardWillShow(notification);
}

void PCRegisterViewController::keyboardWillHide(const fnd::Notification& notification) {
    BasicViewController::keyboardWillHide(notification, keyboardHideType_ != kHideNothing);
}

void PCRegisterViewController::keyboardDidHide() {
    if (keyboardHideType_ == kHideGoOn) {
        // Goes on only for an accepted press without a pass. A refused input has cleared
        // bBtnRegisterClick_, and a pass goes on from updateAllUserInfosDone() instead.
        if (!bShouldUpdate_ && bBtnRegisterClick_) goToNextPage();
    } else if (keyboardHideType_ == kHideGoBack) {
        btnRetClick();
    }
}

// ---- the change's pass ----

void PCRegisterViewController::updateAllUserInfos() {
    // Subscribed before the pass starts, so that an end or a failure announced during the call is
    // heard too. The auto lock is stopped so that it does not strike in the middle.
    observePass(true);
    stopAutoLock();
    if (DataManager::sharedDataManager().updateAppPassword(strPwd_)) return;
    // The change itself was not saved: the old password still holds and the entry has said the
    // save failed; the overlay closes.
    observePass(false);
    hideLoadingView();
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void PCRegisterViewController::updateAllUserInfosDone() {
    observePass(false);
    hideLoadingView();
    // updateAllUserInfos() stopped the auto lock; it starts again only if a time above 0 is set.
    // Stopping once more first makes it begin from a clean state.
    if (SafeBoxDataProvider::sharedSafeBoxDataProvider().getAutoLockTime() > 0) {
        stopAutoLock();
        startAutoLock();
    }
    fnd::RunLoop::main().performAfter(this, "goToNextPage", kDoneDelay, [this] { goToNextPage(); });
}

// The pass could not go on (the store refused a write, or an account or the old password did not
// read): the overlay closes and the user is told; the change stays unfinished, to be tried again
// by the list.
void PCRegisterViewController::updateAllUserInfosFailed() {
    observePass(false);
    hideLoadingView();
    if (!alertUpdateFailed_)
        alertUpdateFailed_ = std::make_shared<ui::AlertView>(
            keeper::text("Warning"), keeper::text("Some accounts could not be updated to the new password"), nullptr,
            keeper::text("OK"));
    if (!alertUpdateFailed_->isVisible()) alertUpdateFailed_->show();
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void PCRegisterViewController::applicationWillResignActive() {
    // The pass stops but strPwd_ is kept, so that applicationDidBecomeActive() can start it again
    // with the same password.
    keeper::store().stopUpdateData();
    hideLoadingView();
}

void PCRegisterViewController::applicationDidBecomeActive() {
    // Goes on only if a change is recorded as unfinished and the password is still in memory;
    // otherwise returning to the app changes nothing here.
    if (DataManager::getAppPasswordUpdateStatus() != 1 || !DataManager::sharedDataManager().hasPasswordInMemory()) return;
    showLoadingView();
    updateAllUserInfos();
}

// ---- the confirmation door ----

void PCRegisterDoneViewController::loadView() {
    doneView_ = std::make_shared<PCRegisterDoneView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    setView(doneView_);
}

void PCRegisterDoneViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    doneView_->addComfirmBtnTarget(this, [this] { btnConfirmClick(); }, ui::ControlEventTouchUpInside);
}

void PCRegisterDoneViewController::btnConfirmClick() {
    playBtnClickSound();
    // One press is enough: a second one during the transition would log in or pop twice.
    if (bComfirmClicked_) return;
    bComfirmClicked_ = true;
    auto* nav = navigationController();
    // After a registration the start screen takes over as after a normal login; after a change the
    // stack goes back to its root.
    if (auto* start = startScreenOf(nav); start && !bIsModified_) return start->loginSuccessfully();
    if (bIsModified_) returnRootView();
}

void PCRegisterDoneViewController::returnRootView() {
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}
