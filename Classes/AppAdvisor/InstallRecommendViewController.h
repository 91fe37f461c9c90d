#pragma once
// The app advisor's entry screen: five tabs (daily list, limited-time free, categories, must-have,
// favourites) in the tab container, and the search button every tab puts on the bar.
#include <functional>
#include <memory>

#include "UI/ViewController.h"

class CustomButton;
class RZTabBarViewController;

class InstallRecommendViewController : public ui::ViewController {
public:
    InstallRecommendViewController();
    ~InstallRecommendViewController() override;
    std::string className() const override { return "InstallRecommendViewController"; }

    // A new search button (52 × 31) calling `action`; the tabs put it on the bar's right.
    static std::shared_ptr<CustomButton> SearchButton(const void* target, std::function<void()> action);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void searchBtnClicked();

    RZTabBarViewController* tabBarViewController() const { return tabBarViewController_.get(); }

private:
    std::shared_ptr<RZTabBarViewController> tabBarViewController_;
};
