/*
 * Takes a new vault password on two screens of this one class and, once both entries agree,
 * re-encodes the vault or hands the password on. Step 0 checks the text and pushes a step 1
 * instance that carries it in strPwd_; step 1 compares, does the storing for a reset or change,
 * and moves on. An accepted step 1 normally lowers the keyboard first, and keyboardDidHide then
 * pushes the next page. The step and the register type must be set before the view loads, because
 * viewDidLoad picks its texts and buttons from them.
 */
#include "ZadiviDav/Controllers/SBRegisterViewController.h"

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "Foundation/Wipe.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Controllers/SBRegisterDoneViewController.h"
#include "ZadiviDav/Controllers/SBSafeQuestionController.h"
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"
#include "ZadiviDav/Views/Entry/SBRegisterView.h"

namespace {
using namespace vaultscreens;

// Counted in UTF-16 units and inclusive: "abcde" has 5 and is refused, "abcdef" has 6 and passes
// this bound.
constexpr std::size_t kMinPasswordLength = 6;
constexpr const char* kTakeFocus = "becomeInputFirstResponder";


}  // namespace

SBRegisterViewController::SBRegisterViewController() = default;

// The delayed focus call and the button targets capture this, so both are dropped before the
// object goes. The wipe covers the paths that leave strPwd_ filled, such as going back from step 1
// or a first registration.
SBRegisterViewController::~SBRegisterViewController() {
    fnd::RunLoop::main().cancelPerforms(this);
    if (registerv_) registerv_->clearAllTargets();
    fnd::wipe(strPwd_);
}

SBRegisterView& SBRegisterViewController::registerView() {
    view();
    return *registerv_;
}

// Null when there is no navigation or its delegate is some other class, so callers must test the
// result.
SBStartViewController* SBRegisterViewController::entryContainer() const {
    auto* nav = navigationController();
    return nav ? dynamic_cast<SBStartViewController*>(nav->delegate()) : nullptr;
}

void SBRegisterViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    registerv_ = std::make_shared<SBRegisterView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    registerv_->setStep(step_);
    view()->addSubview(registerv_);
    SBRegisterView& v = *registerv_;
    v.setUpTitle(text(step_ == 0 ? "Set up password" : "password confirm"), ui::Font::boldSystemFontOfSize(21),
                 ui::Color::whiteColor());
    if (step_ == 1) v.setPlaceHolder(text("Please enter the password again to confirm"));
    else
        v.setPlaceHolder(text(registerType_ == kChangePassword ? "Please enter a new password 6 up to 12"
                                                               : "Please create a login password (6-12)"));
    v.showPlaceHolder();
    keyboardHideType_ = kHidePlain;
    v.addRightBtnTarget(this, [this] { audioDonePlay(); }, ui::ControlEventTouchUpInside);
    btnRegisterClick_ = isCorrectReg_ = btnRetClick_ = false;
    // After a reset there is no way back to the answered question.
    if (!(step_ == 0 && registerType_ == kResetPassword))
        v.setUpReturnButtonWithTarget(this, [this] { goToPrePage(); }, ui::ControlEventTouchUpInside);
}

void SBRegisterViewController::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    registerv_->setTxtFValue("");
    registerv_->setUserInteractionEnabled(true);
    // The keyboard is shared between screens, so its left key is relabelled at each appearance.
    // The condition has to match the handling of key 8 in clickedKey: "Back" where that key goes
    // back, "Remove" where it empties the field.
    CommonData::sharedCommonData().getASCIINumericSignKeyboard()->setLeftBtnTitle(
        text(step_ == 1 || registerType_ == kChangePassword ? "Back" : "Remove"));
    addKeyboardObserver();
    // An accepted step 0 leaves this flag set when it pushes step 1. Without the reset, coming
    // back to step 0 would find audioDonePlay ignoring the button.
    btnRegisterClick_ = false;
    // The push has ended by now: the keyboard comes up at once rather than after a pause of its own.
    fnd::RunLoop::main().cancelPerforms(this, kTakeFocus);
    fnd::RunLoop::main().performAfter(this, kTakeFocus, 0, [this] { registerv_->becomeInputFirstResponder(); });
}

void SBRegisterViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    // A focus call still pending would otherwise raise the keyboard for a screen that is already
    // going away.
    fnd::RunLoop::main().cancelPerforms(this, kTakeFocus);
    removeKeyboardObserver();
    // A covered step keeps no typed password; it is typed again when the step shows once more.
    registerv_->setTxtFValue("");
}

// ---- Keys ----

void SBRegisterViewController::clickedKey(signed char key, CustomKeyboard&) {
    switch (key) {
    case 8:
        if (step_ == 1) btnRetClick();
        else if (registerType_ == kChangePassword) {
            // Going back is only noted here: keyboardDidHide sees kHideGoBack and calls
            // btnRetClick once the keyboard is down.
            keyboardHideType_ = kHideGoBack;
            registerv_->resignInputFirstResponder();
        } else {
            registerv_->setTxtFValue("");
        }
        return;
    case 10:
    case KeyCode::kShift:
    case KeyCode::kLayoutSwitch: return;
    case KeyCode::kDelete: btnDeleteClick(); return;
    default: break;
    }
    // Only printable ASCII gets through. key is signed, so byte values above 127 arrive negative
    // and fail the first test.
    if (key < 32 || key > 126) return;
    // Read before the append, because afterwards the field is no longer empty. Only the first
    // character clears a warning left by a refused entry.
    const bool wasEmpty = registerv_->getPassword().empty();
    registerv_->appendTxtfValue(std::string(1, char(key)));
    if (wasEmpty) registerv_->clearTxtfPwdWarningWithResetRotation(false);
}

void SBRegisterViewController::btnDeleteClick() {
    if (registerv_->getPassword().empty()) {
        registerv_->clearTxtfPwdWarningWithResetRotation(true);
        registerv_->showPlaceHolder();
    }
    registerv_->removeACharFromPassword();
}

void SBRegisterViewController::showWarningMessage(const std::string& message) {
    registerv_->showWarningMessage(message, kWarningColor);
}

// ---- Going on ----

void SBRegisterViewController::audioDonePlay() {
    // Ignores the button while an earlier press is being handled or going back has begun. refuse
    // and viewDidAppear release btnRegisterClick_; an accepted step 1 keeps it set, since
    // keyboardDidHide needs it.
    if (btnRetClick_ || btnRegisterClick_) return;
    btnRegisterClick_ = true;
    playBtnClickSound();
    keyboardHideType_ = kHideGoOn;
    audioFormatCheck();
}

// The chain reports one problem at a time: empty, then different from step 0, then bad length. At
// step 1 a mismatch therefore hides a length problem; with "abcdef" stored, typing "abc" is
// reported as not the same.
std::string SBRegisterViewController::warningFor(const std::string& p) const {
    std::string warning;
    const std::size_t n = fnd::text::utf16Length(p);
    if (p.empty()) warning = text("Your password is empty");
    else if (step_ == 1 && p != strPwd_) warning = text("Your password is not same as the first input");
    else if (n < kMinPasswordLength || n > SBPasswordInputView::kMaxPasswordLength)
        warning = text("Your password is not invalidated, please input again.");
    // Stands outside the chain, so it replaces a length warning if both apply. It belongs to step
    // 0 of a change, where the old password is still in force and canPlayAudio returning true
    // means the typed one already opens the vault.
    if (step_ == 0 && registerType_ == kChangePassword && !p.empty() && vaultData().canPlayAudio(p, kVaultUser))
        warning = text("Your password is same as old one.");
    return warning;
}

bool SBRegisterViewController::audioFormatCheck() {
    const std::string p = registerv_->getPassword();
    if (const std::string warning = warningFor(p); !warning.empty()) {
        refuse(warning);
        return false;
    }
    // Touches stay off from here until viewDidAppear or a failed save turns them on again, so
    // nothing can be tapped while the step is being carried out.
    registerv_->setUserInteractionEnabled(false);
    if (step_ == 0) {
        goToNextPage();
        return true;
    }
    if (registerType_ == kResetPassword || registerType_ == kChangePassword) {
        // A password that already opens the vault needs no re-encoding. This can happen on a
        // reset, where step 0 does not compare with the old one.
        if (!vaultData().canPlayAudio(strPwd_, kVaultUser)) {
            createLoadingViewWithIndicator("", 0);
            const bool stored = vaultData().reEncode(strPwd_, kVaultUser);
            hideLoadingView();
            // The old password still opens the vault: saying it changed would lock the user out of
            // what they believe is their password.
            if (!stored) {
                registerv_->setUserInteractionEnabled(true);
                refuse(text("Save change Error"));
                return false;
            }
            vaultData().updateWrongLoginPasswordTimes(0);
        }
        Configuration::setObject(fnd::Value(true), "KeyNewPrivacySpace");
        if (Configuration::objectForKey("KeyJoinUserExperience").truth())
            FeatureCount::sharedFetureCount().count(registerType_ == kResetPassword ? 10010 : 10011);
    }
    // Set only after the save has succeeded. From here both ways back return early, and
    // keyboardDidHide is allowed to move on.
    isCorrectReg_ = true;
    // Without the field's keyboard on screen no hide follows to carry the step on.
    const bool focused = registerv_->txtfPwd() && registerv_->txtfPwd()->isFirstResponder();
    // focused is read first because resigning would change it. Just one route then leads on:
    // keyboardDidHide if the field had focus, the direct call below if it had not.
    registerv_->resignInputFirstResponder();
    if (!focused) goToNextPage();
    return true;
}

// Releasing btnRegisterClick_ lets the button work again after a refusal. keyboardHideType_ stays
// at kHideGoOn, which is harmless because keyboardDidHide also asks for the two flags.
void SBRegisterViewController::refuse(const std::string& warning) {
    shakeWarning();
    showWarningMessage(warning);
    btnRegisterClick_ = false;
}

// Step 0 comes here straight from audioFormatCheck, without setting isCorrectReg_, so the user can
// still return to it. Step 1 comes here once accepted, directly or through keyboardDidHide.
void SBRegisterViewController::goToNextPage() {
    auto* nav = navigationController();
    if (step_ == 0) {
        auto next = std::make_shared<SBRegisterViewController>();
        next->setStep(1);
        next->setRegisterType(registerType_);
        next->setParentController(parentController_);
        next->setStrPwd(registerv_->getPassword());
        if (nav) nav->pushViewController(next, true);
        return;
    }
    if (auto* entry = entryContainer(); entry && registerType_ != kChangePassword) entry->setHasEnteredList(true);
    if (registerType_ == kFirstRegistration) {
        // Nothing has been stored yet for a first registration, so the question screen must
        // receive the password itself.
        auto question = std::make_shared<SBSafeQuestionController>();
        question->setSafeQuestionType(SBSafeQuestionController::kRegistration);
        question->setStrPwd(strPwd_);
        if (nav) nav->pushViewController(question, true);
        return;
    }
    // The password is stored by now and this accepted step cannot be shown again: the
    // confirmation needs none of it.
    auto done = std::make_shared<SBRegisterDoneViewController>();
    done->setRegisterType(registerType_);
    if (nav) nav->pushViewController(done, true);
    fnd::wipe(strPwd_);
}

// ---- Going back ----

void SBRegisterViewController::goToPrePage() {
    // Once started, going back cannot be repeated, and an accepted step can no longer be left this
    // way.
    if (btnRetClick_ || isCorrectReg_) return;
    btnRetClick_ = true;
    playBtnClickSound();
    auto* nav = navigationController();
    // A lone screen has nothing beneath it to pop to, so the parent's navigation is popped
    // instead. Without a parent, or a navigation around it, nothing moves.
    if (nav && nav->viewControllers().size() == 1) {
        // Alone in the vault's own navigation: leave the vault.
        if (parentController_ && parentController_->navigationController())
            parentController_->navigationController()->popViewControllerAnimated(false);
        return;
    }
    if (nav) nav->popViewControllerAnimated(true);
}

void SBRegisterViewController::btnRetClick() {
    if (btnRetClick_ || isCorrectReg_) return;
    btnRetClick_ = true;
    BasicViewController::btnRetClick();
}

// ---- The keyboard ----

void SBRegisterViewController::keyboardWillShow(const fnd::Notification& notification) {
    BasicViewController::keyboardWillShow(notification);
    // Other screens use the same keyboard object, so this one claims its keys whenever the
    // keyboard comes up.
    CommonData::sharedCommonData().getASCIINumericSignKeyboard()->setDelegate(this);
}

void SBRegisterViewController::keyboardWillHide(const fnd::Notification& notification) {
    BasicViewController::keyboardWillHide(notification, keyboardHideType_ != kHidePlain);
}

void SBRegisterViewController::keyboardDidHide() {
    // All three conditions matter. After step 0 the hide type and btnRegisterClick_ are set as
    // well, and only the unset isCorrectReg_ stops the hiding keyboard from pushing step 1 a
    // second time.
    if (keyboardHideType_ == kHideGoOn && btnRegisterClick_ && isCorrectReg_) {
        goToNextPage();
    } else if (keyboardHideType_ == kHideGoBack) {
        btnRetClick();
    }
}
