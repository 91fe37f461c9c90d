#pragma once
// The app's navigation controller: the platform bar keeps its place (so screens lay out as under
// a normal bar) but is invisible, and the app's own bar lies over it with a back button, a title
// and left and right button slots.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UI/NavigationController.h"

namespace ui {
class Button;
}
class CustomNavigationBar;
class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Takes over a pop: the result is the popped controller. Nullopt means the delegate does not
    // answer, and the controller pops itself.
    virtual std::optional<std::shared_ptr<ui::ViewController>> willPopViewController(NavigationController& nc,
                                                                                     bool animated) {
        (void)nc, (void)animated;
        return std::nullopt;
    }
};

class NavigationController : public ui::NavigationController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ui::ViewController> root);
    ~NavigationController() override;
    std::string className() const override { return "NavigationController"; }

    void viewDidLoad() override;

    // The app's bar (loads the view when needed).
    CustomNavigationBar& realNavigationBar();
    void setNavigationBarHidden(bool hidden, bool animated) override;
    using ui::NavigationController::setNavigationBarHidden;
    void pushViewController(std::shared_ptr<ui::ViewController> vc, bool animated) override;
    std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated) override;

    std::shared_ptr<ui::View> leftButton() const { return leftButton_.lock(); }
    void setLeftButton(const std::shared_ptr<ui::View>& button, bool animated);
    std::shared_ptr<ui::View> rightButton() const { return rightButton_.lock(); }
    void setRightButton(const std::shared_ptr<ui::View>& button, bool animated);
    // The end of a button's fade-out ("1" the left slot, "0" the right one): removes the faded
    // button, and empties the slot only when it still holds that button.
    void animationDidStop(const std::string& animationID, ui::View* fadedButton);

    void setBackButtonTitle(const std::string& title);
    // The bar's title beside the logo; the controller's own title stays as it is.
    void setTitle(const std::string& title) override;
    void setTitleWithLogoHidden(const std::string& title);
    void setTitleView(const std::shared_ptr<ui::View>& view);
    // A bordered text button in the left slot, faded in.
    std::shared_ptr<ui::Button> setLeftButtonTitle(const std::string& title, const void* target,
                                                   std::function<void()> action);
    // A green text button in the right slot, at once.
    std::shared_ptr<ui::Button> setRightButtonTitle(const std::string& title, const void* target,
                                                    std::function<void()> action);
    void setShowBackButtonItemAnimated(bool animated);
    void setHideBackButtonItemAnimated(bool animated);

    std::shared_ptr<NavigationControllerDelegate> customNavDelegate() const { return customNavDelegate_.lock(); }
    void setCustomNavDelegate(std::weak_ptr<NavigationControllerDelegate> d) { customNavDelegate_ = std::move(d); }

private:
    void setButton(std::weak_ptr<ui::View>& slot, const std::shared_ptr<ui::View>& button, bool animated, bool left);

    std::weak_ptr<NavigationControllerDelegate> customNavDelegate_;
    std::shared_ptr<CustomNavigationBar> navBar_;
    std::weak_ptr<ui::View> rightButton_, leftButton_;
};
