#pragma once
// A navigation controller: a stack of controllers under a navigation bar (and an optional
// toolbar). Pushes and pops slide on the process clock; the controllers hear appear and disappear
// as on the phone (the new one's view loads, the old one will disappear, the new one will appear,
// then did disappear and did appear when the slide ends).
#include <memory>
#include <vector>

#include "UI/ViewController.h"

namespace ui {

// How long the navigation controller takes to hide or show its bars.
inline constexpr double kNavigationControllerHideShowBarDuration = 0.2;


class NavigationBar;
class NavigationController;
class Toolbar;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Before the controllers hear will-appear and will-disappear.
    virtual void willShowViewController(NavigationController&, ViewController&, bool animated) { (void)animated; }
    // After the transition ended.
    virtual void didShowViewController(NavigationController&, ViewController&, bool animated) { (void)animated; }
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;
    std::string className() const override { return "NavigationController"; }
    void loadView() override;

    virtual void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
    // The popped controller; null when the stack holds only its root.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // Pops down to `vc` (which must be on the stack); returns the controllers popped.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(ViewController* vc, bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top controller, or what it presents modally.
    ViewController* visibleViewController() const;

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    virtual void setNavigationBarHidden(bool hidden, bool animated);
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    Toolbar& toolbar();
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    NavigationControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(NavigationControllerDelegate* d) { delegate_ = d; }  // not owned

    // Where the top controller's view goes, in this controller's view.
    Rect contentFrame();

protected:
    std::vector<ViewController*> appearanceChildren() const override;

private:
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated, bool forward,
                    std::vector<std::shared_ptr<ViewController>> removed);
    void layoutBars();
    void syncBars(bool animated);
    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<Toolbar> toolbar_;
    NavigationControllerDelegate* delegate_ = nullptr;
    bool barHidden_ = false, toolbarHidden_ = true;
};

}  // namespace ui
