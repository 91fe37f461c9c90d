/*
 * Supplies the behaviour that the screens inherit. Requests to the application delegate go through
 * one static set of hooks, each tested before its call, while counters, times and the lock flag
 * are kept through vaultData(). The notice, the progress panel and the loading layer are made on
 * first use; the first two are then held in fields, the layer is found again by its tag. Callbacks
 * capture a bare pointer to the screen, so observers, targets and delegates must be withdrawn
 * before it dies, at the latest in the destructor.
 */
#include "ZadiviDav/Controllers/BasicViewController.h"

#include <cmath>

#include "AppShell/Configuration.h"
#include "AppShell/Helper.h"
#include "Device/AudioPlayer.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Keyboard.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/View.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "TrelvaneWorks/UpdateIndicator.h"

namespace {
using namespace vaultscreens;
bool soundOn() { return Configuration::objectForKey("KeySoundOpen").truth(); }
// The notice's message while it is being made, by which its label is found.
const char* const kNoticePlaceholder = "1";
}  // namespace

// One set of hooks serves all screens: it is built on the first call and handed out by reference,
// so that it can be filled through the result.
BasicViewController::AppHooks& BasicViewController::appHooks() {
    static AppHooks hooks;
    return hooks;
}

BasicViewController::BasicViewController() = default;

// Withdraws what may still point to this screen from objects that can outlive it; a later event
// would otherwise call into a destroyed object.
BasicViewController::~BasicViewController() {
    removeKeyboardObserver();
    // A keyboard is shared by every screen: it must not keep calling this one.
    if (auto pad = CommonData::sharedCommonData().madeNumericKeyBoard(); pad && pad->delegate() == this)
        pad->setDelegate(nullptr);
    if (soundId_) dev::SystemSound::dispose(soundId_);
    removeApplicationObserver();
    removeUpdatesCheckObserver();
    if (updateIndicator_) updateIndicator_->btnCancel().removeTarget(this, ui::ControlEventAllEvents);
    for (auto* alert : {alertSingle_.get(), alertUninstall_.get()}) {
        if (!alert) continue;
        // The delegate goes first, so that the dismissal cannot call back into a half-destroyed
        // screen.
        alert->setDelegate(nullptr);
        if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
    }
}

void BasicViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Only the reusable notice is taken down here; an alert from showAlertViewWithMessage stays up
    // when the screen goes.
    if (alertUninstall_) {
        alertUninstall_->setDelegate(nullptr);
        if (alertUninstall_->isVisible()) alertUninstall_->dismissWithClickedButtonIndex(0, false);
    }
}

void BasicViewController::btnRetClick() {
    playBtnClickSound();
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Sounds ----

void BasicViewController::playBtnClickSound() {
    if (!soundOn()) return;
    // Loaded at the first audible click and kept for later ones. An id of 0 counts as not loaded,
    // so the next click would try again.
    if (!soundId_) soundId_ = dev::SystemSound::createWithFile(fnd::Bundle::main().pathForResource("button_click", "wav"));
    if (soundId_) dev::SystemSound::play(soundId_);
}

void BasicViewController::shakeWarning() {
    if (soundOn()) dev::SystemSound::play(dev::kSystemSoundID_Vibrate);
}

// ---- Alerts ----

void BasicViewController::showAlertViewWithMessage(const std::string& message, const std::string& title,
                                                   ui::AlertViewDelegate* delegate, const std::string& cancelButtonTitle,
                                                   const std::optional<std::string>& otherButtonTitle, int tag) {
    std::vector<std::string> others;
    if (otherButtonTitle) others.push_back(*otherButtonTitle);
    alertSingle_ = std::make_shared<ui::AlertView>(title, message, delegate, cancelButtonTitle, others);
    alertSingle_->setTag(tag);
    alertSingle_->show();
}

void BasicViewController::setUpUnintallAlertViewWithLeftAlignment(bool leftAlignment, const std::string& title,
                                                                  const std::string& message,
                                                                  ui::AlertViewDelegate* delegate) {
    // The notice is built once and reused, so the first call fixes its alignment and button title;
    // later calls change only the delegate, title and message.
    if (!alertUninstall_) {
        alertUninstall_ = std::make_shared<ui::AlertView>("", kNoticePlaceholder, nullptr, text("I know it"));
        // The label is recognised by the placeholder text, so this search must come before
        // setMessage replaces it.
        if (leftAlignment)
            for (auto& v : alertUninstall_->subviews())
                if (auto* label = dynamic_cast<ui::Label*>(v.get()); label && label->text() == kNoticePlaceholder)
                    label->setTextAlignment(ui::TextAlignment::Left);
    }
    // Needed on every showing, because viewWillDisappear clears the delegate of the kept notice.
    alertUninstall_->setDelegate(delegate);
    alertUninstall_->setTitle(title);
    alertUninstall_->setMessage(message);
    alertUninstall_->show();
}

// ---- Background work ----

BasicViewController::TaskId BasicViewController::beginBackgroundTaskWithHandler(std::function<void()> block,
                                                                                bool endTaskInMethod) {
    return BackgroundTaskHelper::beginBackgroundTaskWithHandlerEndBgTaskWhenDone(std::move(block), endTaskInMethod);
}

BasicViewController::TaskId BasicViewController::beginBackgroundTaskOnQueue(const fnd::DispatchQueueRef& queue,
                                                                            std::function<void()> block) {
    // The task begins without a block and before the work is queued, so it also covers the time
    // the block waits behind earlier entries. The caller must keep the returned id and pass it to
    // endBackgroundTask once the block is done.
    const TaskId id = beginBackgroundTaskWithHandler(nullptr, false);
    queue->async(std::move(block));
    return id;
}

void BasicViewController::endBackgroundTask(TaskId& identifier) { BackgroundTaskHelper::endBackgroundTask(identifier); }

// ---- Inactivity lock ----

void BasicViewController::startAutoLock() {
    // The flag means the lock is already on: a repeated start leaves the running countdown alone
    // instead of beginning it anew.
    if (vaultData().canAutoLock()) return;
    vaultData().setCanAutoLock(true);
    startPerformAutoLock();
}

void BasicViewController::stopAutoLock() {
    // Without clearing the flag, the next startAutoLock would return early and arm nothing.
    vaultData().setCanAutoLock(false);
    cancelPerformAutoLock();
}

// Arms the delay without looking at the flag, so it can restart the countdown after
// cancelPerformAutoLock while the lock stays on. A stored time of zero or less arms nothing.
void BasicViewController::startPerformAutoLock() {
    double seconds = vaultData().getAutoLockTime();
    if (seconds > 0 && appHooks().performAutoLockApp) appHooks().performAutoLockApp(seconds);
}

void BasicViewController::cancelPerformAutoLock() {
    if (appHooks().cancelPerformAutoLockApp) appHooks().cancelPerformAutoLockApp();
}

void BasicViewController::popToRootViewControllerAfterDelay(double seconds) {
    if (appHooks().performPopToRootViewController) appHooks().performPopToRootViewController(seconds);
}

void BasicViewController::cancelPerformPopToRootViewController() {
    if (appHooks().cancelPerformPopToRootViewController) appHooks().cancelPerformPopToRootViewController();
}

// ---- Space and prompts ----

bool BasicViewController::isEnoughDiskSpaceWithOrigianlFile(const std::optional<std::string>& path) {
    const std::uint64_t usable = usableFreeSpace();
    // The comparison is strict: with 5000 usable, a size of 4999 passes and 5000 does not. Without
    // a path, anything above zero is enough.
    const bool enough = path ? Helper::getFileSizeWithPath(*path) < usable : usable != 0;
    if (!enough)
        showAlertViewWithMessage(text("No enough sapce, please clean the cell phone"), text("Prompt"), nullptr, text("OK"),
                                 std::nullopt, 0);
    return enough;
}

bool BasicViewController::showEnterAppWarning() {
    const int shown = vaultData().getEnterAppWarningTimes();
    // The counter goes from 0 to 1 with the first notice, so later calls show nothing and return
    // false.
    if (shown > 0) return false;
    vaultData().setEnterAppWarningTimes(shown + 1);
    setUpUnintallAlertViewWithLeftAlignment(
        true, text("Please remember your password"),
        text("Please remember the password, which is the only certification you can see all the protection about "
             "zadividav password, please keep it in mind."),
        nullptr);
    // Gives showPeriodicPrompt its starting point, so the first absence is measured from this
    // notice.
    vaultData().setTimeOfLastPrompt(fnd::Clock::now());
    return true;
}

bool BasicViewController::showAddFileWarningWithDelegate(ui::AlertViewDelegate* delegate, const std::string& message) {
    const int shown = vaultData().getAddFileTimes();
    // Counts 0, 1 and 2 still show the prompt, so it appears three times in all. On false no alert
    // is shown and the delegate hears nothing, so the caller must carry on by itself.
    if (shown > 2) return false;
    vaultData().setAddFileTimes(shown + 1);
    setUpUnintallAlertViewWithLeftAlignment(true, text("Important Prompt"), message, delegate);
    return true;
}

void BasicViewController::showPeriodicPrompt() {
    if (vaultData().getEnterAppWarningTimes() < 1) return;
    const fnd::Date now = fnd::Clock::now();
    // Without a stored time the call only records the present one. The interval must be exceeded:
    // exactly 604800 seconds shows nothing.
    if (auto last = vaultData().getTimeOfLastPrompt(); last && now.since(*last) > kPeriodicPromptInterval) {
        // Whole days, rounded down: 700000 / 86400 is about 8.1 and is shown as 8.
        const long days = long(now.since(*last) / 86400);
        setUpUnintallAlertViewWithLeftAlignment(
            true, text("Tips"),
            fnd::format(text("You have not use our zadividav for %d days, welcome to use it protect your privacy. if you "
                             "uninstall the app, you will lost your all data. please export your data before uninstall "
                             "the app."),
                        {days}),
            nullptr);
    }
    // Renewed whether or not the notice was shown, so the interval runs from the last call that
    // got this far, not from the last reminder.
    vaultData().setTimeOfLastPrompt(now);
}

void BasicViewController::showStatusBarIndicator(const std::string& message, double hiddenAfterDelay,
                                                 std::function<void()> completion) {
    // With an empty hook the completion is dropped without running.
    if (appHooks().showStatusBarIndicator) appHooks().showStatusBarIndicator(message, hiddenAfterDelay, std::move(completion));
}

void BasicViewController::createLogoWindow() {
    if (appHooks().createLogoWindow) appHooks().createLogoWindow();
}

void BasicViewController::changeLogoWindowLevelWithHidden(bool hidden) {
    if (appHooks().changeLogoWindowLevelWithHidden) appHooks().changeLogoWindowLevelWithHidden(hidden);
}

// ---- Loading layer and progress panel ----

void BasicViewController::createLoadingViewWithIndicator(const std::string& message, int type) {
    auto v = view();
    // An existing layer is reused: only its message and animation change. The indicator keeps the
    // type it was made with, and a hidden layer stays hidden until showLoadingView.
    if (v->viewWithTag(kLoadingLayerTag)) return setLoadingViewIndicator(message, type != IndicatorView::DarkBoxWithImage);
    auto layer = std::make_shared<ui::View>(v->bounds());
    layer->setTag(kLoadingLayerTag);
    layer->setBackgroundColor(ui::Color::clear());
    layer->setOpaque(false);
    auto indicator = std::make_shared<IndicatorView>(ui::Rect(0, 0, 200, 49), type);
    indicator->setTag(kLoadingIndicatorTag);
    layer->addSubview(indicator);
    v->addSubview(layer);
    indicator->setIndicator(message, type != IndicatorView::DarkBoxWithImage);
}

// Uses the same tags as createLoadingViewWithIndicator, so whichever runs first on a view decides
// the layer's size and indicator type for both. Here the frame is a fixed 320 by 460 and the type
// is the spinner.
void BasicViewController::createIndicatorWithTypeLoading(const std::string& message) {
    auto v = view();
    if (v->viewWithTag(kLoadingLayerTag)) return setLoadingViewIndicator(message, true);
    auto layer = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 460));
    layer->setTag(kLoadingLayerTag);
    layer->setBackgroundColor(ui::Color::clear());
    layer->setOpaque(false);
    auto indicator = std::make_shared<IndicatorView>(ui::Rect(0, 0, 200, 49), IndicatorView::DarkBoxWithSpinner);
    indicator->setTag(kLoadingIndicatorTag);
    layer->addSubview(indicator);
    v->addSubview(layer);
    indicator->setIndicator(message, true);
}

void BasicViewController::setLoadingViewIndicator(const std::string& message, bool animation) {
    if (auto* layer = view()->viewWithTag(kLoadingLayerTag))
        if (auto* indicator = dynamic_cast<IndicatorView*>(layer->viewWithTag(kLoadingIndicatorTag)))
            indicator->setIndicator(message, animation);
}

void BasicViewController::showLoadingView() {
    if (auto* layer = view()->viewWithTag(kLoadingLayerTag)) layer->setHidden(false);
}

void BasicViewController::hideLoadingView() {
    auto* layer = view()->viewWithTag(kLoadingLayerTag);
    if (!layer) return;
    // The layer is only hidden and kept for showLoadingView, so its animation has to be stopped
    // separately.
    if (auto* indicator = dynamic_cast<IndicatorView*>(layer->viewWithTag(kLoadingIndicatorTag))) indicator->stopAnimation();
    layer->setHidden(true);
}

void BasicViewController::showImportExportIndicator(const std::string& message) {
    auto v = view();
    if (!updateIndicator_) {
        updateIndicator_ = std::make_shared<UpdateIndicator>(v->bounds());
        // The action goes through a virtual method, so a derived screen decides what cancelling
        // does; the base does nothing.
        updateIndicator_->addCancelBtnTarget(this, [this] { btnUpdateCancelClick(); }, ui::ControlEventTouchUpInside);
        v->addSubview(updateIndicator_);
    }
    updateIndicator_->setIndicator(message);
    // Views added since the last showing could otherwise cover the panel.
    v->bringSubviewToFront(updateIndicator_.get());
    updateIndicator_->setHidden(false);
}

void BasicViewController::hideImportExportIndicator() {
    if (updateIndicator_) updateIndicator_->setHidden(true);
}

void BasicViewController::showUpdateLoadingIndicator() {
    auto v = view();
    if (!updateIndicator_) {
        showImportExportIndicator(text("Checking For Updates"));
        return;
    }
    v->bringSubviewToFront(updateIndicator_.get());
    updateIndicator_->setHidden(false);
}

// Ends the wait for one update check, whether a screen calls it or a notification does.
void BasicViewController::hideUpdateLoadingIndicator() {
    hideImportExportIndicator();
    removeUpdatesCheckObserver();
}

void BasicViewController::addUpdatesCheckObserver() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Both outcomes run the same closure under one owner tag, so the first to arrive hides the
    // panel and withdraws both observers. Each new check needs this method called again.
    for (const char* name : {"UpdatesCheckDone", "UpdatesCheckFailed"})
        center.addObserverFor(&updateObservers_, name, nullptr, [this](const fnd::Notification&) { hideUpdateLoadingIndicator(); });
}

void BasicViewController::removeUpdatesCheckObserver() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&updateObservers_);
}

// ---- Keyboards ----

void BasicViewController::addKeyboardObserver() {
    // The keyboard is shared and has one delegate, so the last screen to claim it receives its
    // calls.
    CommonData::sharedCommonData().getASCIINumericSignKeyboard()->setDelegate(this);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The field's address, not its value, identifies the owner, so a single removal drops all
    // three observers. The handlers are virtual, so a derived screen's overrides are reached.
    center.addObserverFor(&keyboardObservers_, ui::KeyboardWillShowNotification, nullptr,
                          [this](const fnd::Notification& n) { keyboardWillShow(n); });
    center.addObserverFor(&keyboardObservers_, ui::KeyboardDidHideNotification, nullptr,
                          [this](const fnd::Notification&) { keyboardDidHide(); });
    center.addObserverFor(&keyboardObservers_, ui::KeyboardWillHideNotification, nullptr,
                          [this](const fnd::Notification& n) { keyboardWillHide(n); });
}

void BasicViewController::removeKeyboardObserver() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardObservers_);
    auto keyboard = CommonData::sharedCommonData().madeASCIINumericSignKeyboard();
    // Another screen may have claimed the keyboard since, and its delegate must stay.
    if (keyboard && keyboard->delegate() == this) keyboard->setDelegate(nullptr);
}

void BasicViewController::keyboardWillShow(const fnd::Notification&) { showKeyboardASCIINumericSignWithAnimation(true); }

void BasicViewController::keyboardWillHide(const fnd::Notification& notification) { keyboardWillHide(notification, true); }

void BasicViewController::keyboardWillHide(const fnd::Notification&, bool animation) {
    hideKeyboardASCIINumericSignWithAnimation(animation);
}

// Every text input here takes a keyboard of the app's own as its input view, so placing one only
// prepares it: the input shows it.
void BasicViewController::showKeyboardNumberPadWithAnimation(bool) {
    auto pad = CommonData::sharedCommonData().getNumericKeyBoard();
    pad->layer().removeAllAnimations();
    pad->setDelegate(this);
}

// Empty because showing the pad only prepares it, which leaves no placement to undo.
void BasicViewController::hideKeyboardNumberPadWithAnimation(bool) {}

void BasicViewController::showKeyboardASCIINumericSignWithAnimation(bool) {
    auto keyboard = CommonData::sharedCommonData().getASCIINumericSignKeyboard();
    // Page and shift are reset because the shared keyboard may still be as an earlier input left
    // it.
    keyboard->setIsNumbericSignKeyboard(true);
    keyboard->setShiftHighlighted(false);
    keyboard->layer().removeAllAnimations();
    keyboard->setDelegate(this);
}

void BasicViewController::hideKeyboardASCIINumericSignWithAnimation(bool) {}

// ---- Application state ----

void BasicViewController::addApplicationObserver() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserverFor(&applicationObservers_, ui::ApplicationWillResignActiveNotification, nullptr,
                          [this](const fnd::Notification&) { applicationWillResignActive(); });
    center.addObserverFor(&applicationObservers_, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                          [this](const fnd::Notification&) { applicationDidEnterBackground(); });
}

void BasicViewController::removeApplicationObserver() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&applicationObservers_);
}

// Each base handler withdraws both observers, so one registration serves one event: after
// resigning active, the background handler is no longer called. An override that does not call the
// base stays registered until removeApplicationObserver runs, and a screen that wants further
// events must register again.
void BasicViewController::applicationWillResignActive() { removeApplicationObserver(); }
void BasicViewController::applicationDidEnterBackground() { removeApplicationObserver(); }

// Within each group the angle is linear in the ASCII code. '0' (48) to '9' (57) run from -3 down
// to -30 in steps of 3; 'a' (97) to 'z' (122) run from 2 to 52 in steps of 2, and 'A' (65) to 'Z'
// (90) carry on from 54 to 104. '@' (64) gives -51, '^' (94) gives -55, and '!' (33), by the last
// formula, -24.
float BasicViewController::getRealRotationAngleWithKeyvalue(char key) {
    const int k = key;
    if ((key >= '0' && key <= '9') || key == '@') return float(141 - 3 * k);
    if (key >= 'A' && key <= 'Z') return float(2 * k - 76);
    if (key >= 'a' && key <= 'z') return float(2 * k - 192);
    if (key == '^') return float(227 - 3 * k);
    return float(75 - 3 * k);
}
