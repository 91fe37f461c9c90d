#pragma once
// The advisor's tab container: one tab's view shown at a time above its own tab bar, the others
// kept in its view, hidden; appearance calls reach only the shown tab.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "AppAdvisor/RZTabBar.h"
#include "UI/ViewController.h"

class RZTabBarViewController;

class RZTabBarViewControllerDelegate {
public:
    virtual ~RZTabBarViewControllerDelegate() = default;
    // Nothing: the delegate does not answer, and the tab is selected.
    virtual std::optional<bool> tabBarControllerShouldSelectViewController(RZTabBarViewController&, ui::ViewController&) {
        return std::nullopt;
    }
};

class RZTabBarViewController : public ui::ViewController, public RZTabBarDelegate {
public:
    RZTabBarViewController();
    ~RZTabBarViewController() override;
    std::string className() const override { return "RZTabBarViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setViewControllers(const std::vector<std::shared_ptr<ui::ViewController>>& controllers);
    const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const { return viewControllers_; }
    void setSelectedIndex(std::uint32_t index) { setSelectedIndex(index, true); }
    void setSelectedIndex(std::uint32_t index, bool animated);
    std::uint32_t selectedIndex() const { return selectedIndex_; }
    void setSeletedViewController(ui::ViewController* vc, bool animated = true);
    ui::ViewController* seletedViewController() const { return seletedViewController_.get(); }
    RZTabBar& tabBar() const { return *tabBar_; }
    void setDelegate(RZTabBarViewControllerDelegate* d) { delegate_ = d; }  // not owned
    ui::ViewController* parentController() const { return parentController_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }

    void tabBarDidSelectTabAtIndex(RZTabBar& bar, std::uint32_t index) override;

private:
    std::shared_ptr<RZTabBar> tabBar_;
    std::vector<std::shared_ptr<ui::ViewController>> viewControllers_;
    std::shared_ptr<ui::ViewController> seletedViewController_;
    RZTabBarViewControllerDelegate* delegate_ = nullptr;
    std::uint32_t selectedIndex_ = RZTabBar::kNone;
    ui::ViewController* parentController_ = nullptr;
};

// The advisor's tab container around a screen: the platform's tab-bar controller when it has
// one is not this kind; the first responder on the way up from the screen's view that is an
// RZTabBarViewController, or null. Nothing calls it.
RZTabBarViewController* getTabBarController(ui::ViewController& screen);
