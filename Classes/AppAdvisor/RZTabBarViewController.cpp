/*
 * Keeps a list of controllers in step with a tab bar and shows the view of the selected one. A
 * touch on the bar arrives in tabBarDidSelectTabAtIndex and joins calls from code in
 * setSelectedIndex, which asks the delegate, fades the old view out and the new one in, and then
 * moves the bar. The two objects each hold an index, and setSelectedIndex brings them together.
 */
#include "AppAdvisor/RZTabBarViewController.h"

#include <algorithm>

#include "AppAdvisor/AdvisorStyle.h"
#include "UI/Button.h"
#include "UI/View.h"

RZTabBarViewController::RZTabBarViewController() {
    tabBar_ = std::make_shared<RZTabBar>(ui::Rect(0, advisor::fourInch() ? 455 : 367, 320, RZTabBar::kHeight));
    tabBar_->setDelegate(this);
}

// The bar is shared and may outlive this object, so its plain pointer back is cleared.
RZTabBarViewController::~RZTabBarViewController() { tabBar_->setDelegate(nullptr); }

void RZTabBarViewController::viewDidLoad() {
    view()->setAutoresizesSubviews(true);
    view()->addSubview(tabBar_);
}

void RZTabBarViewController::setViewControllers(const std::vector<std::shared_ptr<ui::ViewController>>& controllers) {
    if (controllers == viewControllers_) return;
    // A view that was never loaded cannot be on screen, and calling view() just to remove it would
    // be wasted work.
    for (auto& vc : viewControllers_)
        if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
    viewControllers_ = controllers;
    const auto count = std::uint32_t(controllers.size());
    tabBar_->setTabNum(count);
    tabBar_->setTabOrigin(0);
    // The gap shrinks as tabs are added: three tabs get 8 points and a width of (320 - 16) / 3 =
    // 101.3, five get no gap and 64 each. An empty list takes width 0, which avoids dividing by
    // zero.
    const double gap = std::max(20.0 - 4.0 * count, 0.0);
    tabBar_->setTabDistance(gap);
    tabBar_->setTabWidth(count ? (320 - (count - 1) * gap) / count : 0);
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        auto v = controllers[i]->view();
        v->setAutoresizesSubviews(false);
        v->setFrame(ui::Rect(0, 0, 320, advisor::fourInch() ? 499 : 411));
        v->setClipsToBounds(true);
        // The button exists because setTabNum ran above with the same count.
        auto& button = *tabBar_->tabButtonArray()[i];
        button.setTitle(controllers[i]->title());
        button.setTitleEdgeInsets(ui::EdgeInsets{25, -22, 0, 0});
        // The view reaches 44 points below the bar's top edge (499 against 455, or 411 against
        // 367), so it has to lie beneath the bar.
        view()->insertSubviewBelow(v, tabBar_.get());
        v->setHidden(true);
    }
    setSelectedIndex(0, false);
}

void RZTabBarViewController::setSelectedIndex(std::uint32_t index, bool animated) {
    if (index == selectedIndex_ || std::int32_t(index) < 0 || index >= viewControllers_.size()) return;
    auto& next = viewControllers_[index];
    // Only an explicit false refuses the tab; no answer counts as consent. The question comes
    // before any state changes, so a refusal leaves this container as it was.
    if (delegate_ && delegate_->tabBarControllerShouldSelectViewController(*this, *next) == std::optional<bool>(false)) return;
    selectedIndex_ = index;
    auto shown = seletedViewController_;
    if (shown) {
        shown->viewWillDisappear(false);
        ui::View::transitionWithView(shown->view().get(), 0.33, ui::AnimationOptionTransitionCrossDissolve,
                                     [&] { shown->view()->setHidden(true); });
    }
    seletedViewController_ = next;
    next->viewWillAppear(false);
    ui::View::transitionWithView(next->view().get(), 0.33, ui::AnimationOptionTransitionCrossDissolve, [&] { next->view()->setHidden(false); });
    // The bar follows without telling its delegate again.
    tabBar_->setDelegate(nullptr);
    tabBar_->setSelectedIndex(index, animated);
    tabBar_->setDelegate(this);
}

// A controller that is not in the list, or null, changes nothing.
void RZTabBarViewController::setSeletedViewController(ui::ViewController* vc, bool animated) {
    for (std::size_t i = 0; i < viewControllers_.size(); ++i)
        if (viewControllers_[i].get() == vc) setSelectedIndex(std::uint32_t(i), animated);
}

void RZTabBarViewController::tabBarDidSelectTabAtIndex(RZTabBar&, std::uint32_t index) { setSelectedIndex(index, true); }

void RZTabBarViewController::viewWillAppear(bool animated) {
    if (seletedViewController_) seletedViewController_->viewWillAppear(animated);
}
void RZTabBarViewController::viewDidAppear(bool animated) {
    if (seletedViewController_) seletedViewController_->viewDidAppear(animated);
}
void RZTabBarViewController::viewWillDisappear(bool animated) {
    if (seletedViewController_) seletedViewController_->viewWillDisappear(animated);
}
void RZTabBarViewController::viewDidDisappear(bool animated) {
    if (seletedViewController_) seletedViewController_->viewDidDisappear(animated);
}

RZTabBarViewController* getTabBarController(ui::ViewController& screen) {
    if (!screen.isViewLoaded()) return nullptr;
    // The walk begins at the superview, so a container passed in is not returned as its own.
    for (ui::View* v = screen.view()->superview(); v; v = v->superview())
        if (auto* tabs = dynamic_cast<RZTabBarViewController*>(v->nextResponder())) return tabs;
    return nullptr;
}
