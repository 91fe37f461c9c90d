/*
 * Runs the form where a question and its answer are typed, checked and stored. viewDidLoad builds
 * the form from the entry type, so the type must be set before the view is first asked for. An OK
 * press, or Return in the answer field, goes through btnSetSafeQuestionClick, which checks both
 * fields, switches the OK button off and posts saveSafeQuestion to the main run loop. The button's
 * enabled state doubles as the "save under way" mark for the whole class. saveSafeQuestion then
 * either moves on to the done screen, in a registration, or reports the result and leaves.
 */
#include "ZadiviDav/Controllers/SBSafeQuestionController.h"

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "Foundation/Wipe.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Button.h"
#include "UI/Keyboard.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Controllers/SBRegisterDoneViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"
#include "ZadiviDav/Views/Entry/SBSafeQuestionView.h"

namespace {
using namespace vaultscreens;

constexpr const char* kHideIndicator = "hideIndicatorView";

}  // namespace

SBSafeQuestionController::SBSafeQuestionController() = default;

SBSafeQuestionController::~SBSafeQuestionController() {
    // The delayed hide captures a raw this, so it must not outlive the controller.
    fnd::RunLoop::main().cancelPerforms(this);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardObserver_);
    if (pickerVc_) pickerVc_->setDelegate(nullptr);
    if (sfquestionV_) {
        sfquestionV_->txtfQuestion().setDelegate(nullptr);
        sfquestionV_->txtfAnswer().setDelegate(nullptr);
    }
    // Freeing a string does not clear its bytes, so the password copy is wiped before the member
    // is destroyed.
    fnd::wipe(strPwd_);
}

SBSafeQuestionView& SBSafeQuestionController::questionView() {
    // Asking for the view makes viewDidLoad run if it has not yet; before that sfquestionV_ is
    // null.
    view();
    return *sfquestionV_;
}

void SBSafeQuestionController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    sfquestionV_ = std::make_shared<SBSafeQuestionView>(
        ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size),
        text("Safe question can help you reset your login password without data loss!"));
    setView(sfquestionV_);
    SBSafeQuestionView& v = *sfquestionV_;
    v.setUpTitle(text(safeQuestionType_ == kChange ? "Change Password Question" : "Set Safe Question"),
                 ui::Font::boldSystemFontOfSize(19), ui::Color::whiteColor());
    // With kSetMissing no back button is set up at all, so a saved question is the way on.
    if (safeQuestionType_ != kSetMissing)
        v.setUpReturnButtonWithTarget(this, [this] { btnRetClickQuestion(); }, ui::ControlEventTouchUpInside);
    v.txtfQuestion().setPlaceholder(text("Please input the question which can answer only by you"));
    v.txtfAnswer().setPlaceholder(text("Please input the answer"));
    for (TextFieldWarning* f : {&v.txtfQuestion(), &v.txtfAnswer()}) {
        // Both fields share one handler, which looks at the two texts itself and does not depend
        // on which field is passed in.
        f->addTarget(this, [this, f] { txtFieldDidChange(*f); }, ui::ControlEventEditingChanged);
        f->setDelegate(this);
    }
    v.btnDrop().addTarget(this, [this] { btnDropClick(); }, ui::ControlEventTouchUpInside);
    v.btnSafeQuestion().addTarget(this, [this] { btnSetSafeQuestionClick(); }, ui::ControlEventTouchUpInside);

    indicatorv_ = std::make_shared<IndicatorView>(ui::Rect(60, 46, 200, 30), IndicatorView::DarkBoxWithImage);
    if (auto& label = indicatorv_->lblIndicator()) label->setFont(ui::Font::boldSystemFontOfSize(14));
    indicatorv_->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    indicatorv_->setHidden(true);
    v.addSubview(indicatorv_);

    arrayProblems_ = DropMenuController::suggestedQuestions();
    // The first suggestion is filled in, so a user who only types an answer can already press OK.
    if (!arrayProblems_.empty()) v.txtfQuestion().setText(arrayProblems_.front());
}

void SBSafeQuestionController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // A successful save leaves the button off. After a registration has pushed the done screen,
    // coming back here has to switch it on again.
    sfquestionV_->btnSafeQuestion().setEnabled(true);
    // The observer is added before the question field takes focus, so the keyboard that this focus
    // brings up is already heard. viewWillDisappear removes it under the same key.
    fnd::NotificationCenter::defaultCenter().addObserverFor(
        &keyboardObserver_, ui::KeyboardWillShowNotification, nullptr,
        [this](const fnd::Notification& n) { didChangeKeyboardFrame(n); });
    sfquestionV_->txtfQuestion().becomeFirstResponder();
}

void SBSafeQuestionController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    // Checking isViewLoaded first keeps view() from building the picker's view just to remove it.
    if (pickerVc_ && pickerVc_->isViewLoaded()) pickerVc_->view()->removeFromSuperview();
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardObserver_);
}

// ---- Editing ----

void SBSafeQuestionController::txtFieldDidChange(ui::TextField&) {
    TextFieldWarning& question = sfquestionV_->txtfQuestion();
    TextFieldWarning& answer = sfquestionV_->txtfAnswer();
    // Lengths are UTF-16 units, so an emoji outside the basic plane counts as two. An answer of
    // exactly 50 passes, one of 53 is cut to 50. The answer is looked at first, and one edit cuts
    // at most one field.
    if (fnd::text::utf16Length(answer.text()) > kMaxAnswerLength) {
        answer.setText(fnd::text::prefixUtf16(answer.text(), kMaxAnswerLength));
        showIndicatorViewWithMsg(text("Answer length is more than 50"));
        shakeWarning();
    } else if (fnd::text::utf16Length(question.text()) > kMaxQuestionLength) {
        question.setText(fnd::text::prefixUtf16(question.text(), kMaxQuestionLength));
        showIndicatorViewWithMsg(text("Problem length is more than 20"));
        shakeWarning();
    } else if (sfquestionV_->btnSafeQuestion().isEnabled()) {
        // A text within the limits takes the old message away, but not while the button is off for
        // a save.
        hideIndicatorView();
    }
}

void SBSafeQuestionController::showIndicatorViewWithMsg(const std::string& message) {
    indicatorv_->setIndicator(message, false);
    indicatorv_->setFrame(ui::Rect(60, 46, 200, 30));
    indicatorv_->setHidden(false);
    view()->bringSubviewToFront(indicatorv_.get());
    // The earlier timer must go first. With messages at 0 and 1.5 seconds, the first timer would
    // otherwise hide the second message at 2 seconds instead of 3.5.
    fnd::RunLoop::main().cancelPerforms(this, kHideIndicator);
    fnd::RunLoop::main().performAfter(this, kHideIndicator, kMessageSeconds, [this] { hideIndicatorView(); });
}

void SBSafeQuestionController::hideIndicatorView() { indicatorv_->setHidden(true); }

void SBSafeQuestionController::textFieldDidBeginEditing(ui::TextField&) { hideIndicatorView(); }

std::optional<bool> SBSafeQuestionController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == &sfquestionV_->txtfQuestion()) {
        sfquestionV_->txtfAnswer().becomeFirstResponder();
    } else {
        // After the keyboard's own handling of the key.
        fnd::RunLoop::main().post([weak = weak_from_this()] {
            // The controller may be gone by the time the posted job runs, so it holds only a weak
            // pointer and then does nothing.
            if (auto self = std::static_pointer_cast<SBSafeQuestionController>(weak.lock())) self->btnSetSafeQuestionClick();
        });
    }
    return true;
}

void SBSafeQuestionController::didChangeKeyboardFrame(const fnd::Notification& notification) {
    const fnd::Value bounds = notification.userInfo[ui::KeyboardBoundsUserInfoKey];
    // The bounds are expected as a string; a notification without one leaves the layout as it is.
    if (bounds.isString()) sfquestionV_->keyFrameChange(ui::rectFromString(bounds.asString()));
}

// ---- OK ----

void SBSafeQuestionController::btnSetSafeQuestionClick() {
    SBSafeQuestionView& v = *sfquestionV_;
    // The Return key calls this method directly, past the button, so the disabled state has to be
    // tested here to stop a second save.
    if (!v.btnSafeQuestion().isEnabled()) return;
    if (v.txtfQuestion().text().empty()) {
        v.txtfQuestion().setWarning(text("Question is empty"));
        shakeWarning();
        return;
    }
    if (v.txtfAnswer().text().empty()) {
        v.txtfAnswer().setWarning(text("Answer is empty"));
        shakeWarning();
        return;
    }
    // Switched off before the save is posted, so a press in between is ignored. Only a refused
    // save or the next viewWillAppear switches it on.
    v.btnSafeQuestion().setEnabled(false);
    v.txtfQuestion().resignFirstResponder();
    v.txtfAnswer().resignFirstResponder();
    fnd::RunLoop::main().post([weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<SBSafeQuestionController>(weak.lock())) self->saveSafeQuestion();
    });
}

void SBSafeQuestionController::saveSafeQuestion() {
    SBSafeQuestionView& v = *sfquestionV_;
    const std::string question = v.txtfQuestion().text();
    const std::string answer = v.txtfAnswer().text();
    // A password or question the store refused is never reported as set: the user stays here and
    // may try again.
    auto refused = [&] {
        showIndicatorViewWithMsg(text("Save change Error"));
        shakeWarning();
        v.btnSafeQuestion().setEnabled(true);
    };
    // In a registration the password goes first, and a refusal there returns before the question
    // is stored. A retry then runs both steps again.
    if (safeQuestionType_ == kRegistration) {
        // With no password handed over, only the question is stored and the KeyNewPrivacySpace
        // setting stays untouched.
        if (!strPwd_.empty()) {
            if (!vaultData().createAudio(strPwd_, kVaultUser)) return refused();
            Configuration::setObject(fnd::Value(true), "KeyNewPrivacySpace");
        }
        // Without the question the vault home asks for one later; the password stands.
        vaultData().setAudioFileName(question, answer, kVaultUser);
        btnJumpClick();
        return;
    }
    if (!vaultData().setAudioFileName(question, answer, kVaultUser)) return refused();
    // Only a changed question is counted, not one set for a vault that had none.
    if (safeQuestionType_ == kChange && Configuration::objectForKey("KeyJoinUserExperience").truth())
        FeatureCount::sharedFetureCount().count(10012);
    showStatusBarIndicator(text("Safe Qusetion is setted successfully!"), 2, nullptr);
    btnRetClick();
}

void SBSafeQuestionController::btnJumpClick() {
    if (safeQuestionType_ != kRegistration) return;
    vaultData().setAudioBitRateWithFile(kVaultUser);
    auto done = std::make_shared<SBRegisterDoneViewController>();
    done->setRegisterType(0);
    if (auto* nav = navigationController()) nav->pushViewController(done, true);
}

void SBSafeQuestionController::btnRetClickQuestion() {
    if (safeQuestionType_ != kRegistration) return btnRetClick();
    playBtnClickSound();
    // During a registration, back returns to the first screen of the navigation, not to the one
    // just before this.
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

// ---- The suggestions ----

void SBSafeQuestionController::btnDropClick() {
    // The picker is made on the first press and then reused. Its delegate is this controller,
    // hence the reset in the destructor.
    if (!pickerVc_) {
        pickerVc_ = std::make_shared<SBPickerViewController>();
        pickerVc_->setDelegate(this);
        pickerVc_->view()->setFrame(ui::Rect(0, 20, 320, 460));
    }
    // Having a superview means the picker is showing, so the same button closes it.
    if (pickerVc_->view()->superview()) {
        pickerVc_->dismissPicker();
        return;
    }
    sfquestionV_->txtfQuestion().resignFirstResponder();
    sfquestionV_->txtfAnswer().resignFirstResponder();
    pickerVc_->showPickerWithView(sfquestionV_->txtfQuestion(), *view(), {arrayProblems_});
}

void SBSafeQuestionController::dismissPickerView(SBPickerViewController&) { sfquestionV_->txtfAnswer().becomeFirstResponder(); }

void SBSafeQuestionController::dismissMenuWithSelected(bool selected) {
    SBSafeQuestionView& v = *sfquestionV_;
    // The question field may come back without a superview. Adding it again puts it on top, so the
    // indicator is brought to the front afterwards.
    if (!v.txtfQuestion().superview()) v.addSubview(v.txtfQuestion().sharedFromThis());
    v.bringSubviewToFront(indicatorv_.get());
    v.txtfQuestion().setUserInteractionEnabled(true);
    if (selected) v.txtfAnswer().becomeFirstResponder();
    else v.txtfQuestion().becomeFirstResponder();
}
