#pragma once
// A tab bar controller: one controller a tab, the selected one's view above the tab bar.
#include <memory>
#include <optional>
#include <vector>

#include "UI/TabBar.h"
#include "UI/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual std::optional<bool> shouldSelectViewController(TabBarController&, ViewController&) { return std::nullopt; }
    virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController, private TabBarDelegate {
public:
    TabBarController();
    ~TabBarController() override;
    std::string className() const override { return "TabBarController"; }
    void loadView() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    int selectedIndex() const { return selected_; }
    // From code: no delegate calls.
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    void setSelectedViewController(ViewController* vc);
    TabBar& tabBar();
    TabBarControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(TabBarControllerDelegate* d) { delegate_ = d; }  // not owned

    // Navigation controllers inside hide the bar while a pushed controller asks for it.
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const { return barHidden_; }

protected:
    std::vector<ViewController*> appearanceChildren() const override;

private:
    void didSelectItem(TabBar& bar, TabBarItem& item) override;
    void show(int index, bool fromUser);
    void layoutContent();
    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::shared_ptr<TabBar> tabBar_;
    TabBarControllerDelegate* delegate_ = nullptr;
    int selected_ = -1;
    bool barHidden_ = false;
};

}  // namespace ui
