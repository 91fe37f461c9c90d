/*
 * Gives the account screens their common handling of alerts, the app's bar, the keyboard and the
 * way back. The bar helpers look the navigation controller up at each call and do nothing without
 * one, so they take effect only while the screen is on a stack. Alerts and keyboard observers can
 * call back into a screen, which is why the destructor lets go of both.
 */
#include "AccountCentre/UCBasicViewController.h"

#include "AccountCentre/UCLook.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/CustomNavigationBar.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Keyboard.h"

UCBasicViewController::UCBasicViewController() = default;

UCBasicViewController::~UCBasicViewController() {
    // The observer blocks hold a bare this, so they must be gone before the object is.
    removeKeyboardObserver();
    if (alert_) {
        // The delegate goes first, so that taking the alert down cannot call into a screen that is
        // being destroyed.
        alert_->setDelegate(nullptr);
        alert_->dismissUnheard();
    }
}

ui::AlertView& UCBasicViewController::showAlert(const std::string& title, const std::string& message,
                                                ui::AlertViewDelegate* delegate, const std::string& cancel,
                                                const std::vector<std::string>& others, int tag) {
    if (isViewLoaded()) view()->endEditing(true);
    // The earlier alert is not dismissed here; it only loses its listener, so a late tap on it
    // can't be mistaken for an answer to the new one.
    if (alert_) alert_->setDelegate(nullptr);
    alert_ = std::make_shared<ui::AlertView>(title, message, delegate, cancel, others);
    alert_->setTag(tag);
    alert_->show();
    return *alert_;
}

NavigationController* UCBasicViewController::appNavigationController() const {
    return dynamic_cast<NavigationController*>(navigationController());
}

// Works with a plain navigation controller too; without any, the next screen is simply dropped.
void UCBasicViewController::pushScreen(std::shared_ptr<ui::ViewController> next) {
    if (ui::NavigationController* nav = navigationController()) nav->pushViewController(std::move(next), true);
}

void UCBasicViewController::goBackAfterUCStepDone() {
    ui::NavigationController* nav = navigationController();
    if (!nav) return;
    // A return screen that has been destroyed since it was set locks to null, and the search below
    // takes over.
    if (auto target = retVc()) {
        nav->popToViewController(target.get(), true);
        return;
    }
    ui::ViewController* contacts = nullptr;
    // The loop runs on after a match so that the last one wins: with contacts screens at positions
    // 1 and 4 it pops to 4.
    for (const auto& vc : nav->viewControllers())
        if (vc->className() == kContactsScreenClass) contacts = vc.get();
    if (contacts) nav->popToViewController(contacts, true);
}

void UCBasicViewController::setUpCustomReturnBtnWithAction(std::function<void()> action) {
    NavigationController* nav = appNavigationController();
    if (!nav) return;
    // Two changes to the bar, hiding its own back item and filling the left place;
    // removeCustomReturnBtn has to undo both.
    nav->setHideBackButtonItemAnimated(false);
    auto button = CustomNavigationBar::makeBackButton(UCText("  Back"));
    button->addTarget(this, std::move(action), ui::ControlEventTouchUpInside);
    nav->setLeftButton(button, false);
}

void UCBasicViewController::removeCustomReturnBtn() {
    NavigationController* nav = appNavigationController();
    if (!nav) return;
    nav->setLeftButton(nullptr, false);
    nav->setShowBackButtonItemAnimated(false);
}

void UCBasicViewController::setNavigationTitle(const std::string& title) {
    setTitle(title);
    if (NavigationController* nav = appNavigationController()) nav->setTitle(title);
}

void UCBasicViewController::setRightButtonTitle(const std::string& title, std::function<void()> action) {
    if (NavigationController* nav = appNavigationController()) nav->setRightButtonTitle(title, this, std::move(action));
}

void UCBasicViewController::removeRightButton() {
    if (NavigationController* nav = appNavigationController()) nav->setRightButton(nullptr, false);
}

void UCBasicViewController::addKeyboardObserver() {
    // Removing first keeps one observer of each kind, however often a screen calls this as it
    // appears again.
    removeKeyboardObserver();
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The address of keyboardObservers_ is the key for adding and removing; its value plays no
    // part.
    center.addObserverFor(&keyboardObservers_, ui::KeyboardWillShowNotification, nullptr,
                          [this](const fnd::Notification& n) { keyboardWillShow(n); });
    center.addObserverFor(&keyboardObservers_, ui::KeyboardWillHideNotification, nullptr,
                          [this](const fnd::Notification& n) { keyboardWillHide(n); });
}

void UCBasicViewController::removeKeyboardObserver() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardObservers_);
}

void UCBasicViewController::keyboardWillShow(const fnd::Notification&) {}

void UCBasicViewController::keyboardWillHide(const fnd::Notification&) {}
