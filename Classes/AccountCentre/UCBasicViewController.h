#pragma once
// The base of every account-centre screen: the screen an account flow returns to, the custom back
// button on the app's bar, the navigation title and right button, and the keyboard's observation.
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "UI/ViewController.h"

namespace fnd {
struct Notification;
}
namespace ui {
class AlertView;
class AlertViewDelegate;
}  // namespace ui
class NavigationController;

class UCBasicViewController : public ui::ViewController {
public:
    // The contacts backup screen, which an account flow without a return screen goes back to. It
    // belongs to the backup screens and is found on the stack by this class name.
    static constexpr const char* kContactsScreenClass = "ContactsViewController";

    UCBasicViewController();
    ~UCBasicViewController() override;
    std::string className() const override { return "UCBasicViewController"; }

    // The screen to return to when the flow ends; not kept alive by this one. None means the last
    // contacts backup screen on the stack.
    std::shared_ptr<ui::ViewController> retVc() const { return retVc_.lock(); }
    void setRetVc(std::weak_ptr<ui::ViewController> vc) { retVc_ = std::move(vc); }
    // As set, for the screens of the flow to pass on.
    const std::weak_ptr<ui::ViewController>& retVcRef() const { return retVc_; }

    // Ends an account flow: pops to the return screen, else to the last contacts backup screen on
    // the stack (both animated); with neither the user stays where he is.
    void goBackAfterUCStepDone();

    // The app's bar's back item gives way to the kit's back button, which runs `action`.
    void setUpCustomReturnBtnWithAction(std::function<void()> action);
    void removeCustomReturnBtn();

    // The title on the app's bar (and the controller's own).
    void setNavigationTitle(const std::string& title);
    // A green text button on the right of the app's bar; none removes it.
    void setRightButtonTitle(const std::string& title, std::function<void()> action);
    void removeRightButton();

    // Shows an alert of this screen in place of the one it showed before (whose delegate is let
    // go). The keyboard goes first, so that it covers none of the alert's buttons.
    ui::AlertView& showAlert(const std::string& title, const std::string& message, ui::AlertViewDelegate* delegate,
                             const std::string& cancel, const std::vector<std::string>& others = {}, int tag = 0);
    // The alert shown last, or null.
    ui::AlertView* alert() const { return alert_.get(); }

    void addKeyboardObserver();
    void removeKeyboardObserver();
    virtual void keyboardWillShow(const fnd::Notification& notification);
    virtual void keyboardWillHide(const fnd::Notification& notification);

    // Pushes the next screen of the flow, animated.
    void pushScreen(std::shared_ptr<ui::ViewController> next);

protected:
    // The app's navigation controller holding this screen, or null (a plain one, or none).
    NavigationController* appNavigationController() const;
    // This screen as a shared pointer of its own class, for blocks that keep it alive.
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    std::weak_ptr<ui::ViewController> retVc_;
    std::shared_ptr<ui::AlertView> alert_;
    char keyboardObservers_ = 0;  // the owner tag of the keyboard observers
};
