#include "UI/TabBarController.h"

#include <algorithm>

#include "UI/ContainerView.h"
#include "UI/Screen.h"

namespace ui {

namespace {
constexpr double kTabBarHeight = 49;
}  // namespace

TabBarController::TabBarController() {
    wantsFullScreenLayout = true;
    tabBar_ = std::make_shared<TabBar>();
    tabBar_->delegate = this;
}

TabBarController::~TabBarController() {
    tabBar_->delegate = nullptr;
    if (auto* c = isViewLoaded() ? dynamic_cast<ContainerView*>(view().get()) : nullptr) c->detach();
}

void TabBarController::loadView() {
    auto v = std::make_shared<ContainerView>("TabContainerView", Screen::mainScreen().bounds(), [this] { layoutContent(); });
    v->addSubview(tabBar_);
    setView(v);
    if (auto* sel = selectedViewController()) v->insertSubview(sel->view(), 0);
    layoutContent();
}

TabBar& TabBarController::tabBar() { return *tabBar_; }

std::vector<ViewController*> TabBarController::appearanceChildren() const {
    if (auto* sel = selectedViewController()) return {sel};
    return {};
}

ViewController* TabBarController::selectedViewController() const {
    return selected_ >= 0 && selected_ < int(controllers_.size()) ? controllers_[std::size_t(selected_)].get() : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    ViewController* old = selectedViewController();
    bool onScreen = isViewLoaded() && view()->window();
    if (old && onScreen) old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    if (old && onScreen) old->endAppearanceTransition();
    for (auto& c : controllers_) c->removeFromParentViewController();
    controllers_ = std::move(controllers);
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : controllers_) {
        addChildViewController(c);
        items.push_back(c->tabBarItemPtr());
    }
    tabBar_->setItems(items);
    selected_ = -1;
    if (!controllers_.empty()) show(0, false);
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= int(controllers_.size())) return;
    show(index, false);
}

void TabBarController::setSelectedViewController(ViewController* vc) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(), [&](auto& c) { return c.get() == vc; });
    if (it != controllers_.end()) show(int(it - controllers_.begin()), false);
}

void TabBarController::show(int index, bool fromUser) {
    ViewController* to = controllers_[std::size_t(index)].get();
    if (fromUser && delegate_ && delegate_->shouldSelectViewController(*this, *to) == std::optional<bool>(false)) {
        tabBar_->setSelectedItem(selectedViewController() ? selectedViewController()->tabBarItemPtr().get() : nullptr);
        return;
    }
    ViewController* from = selectedViewController();
    if (from != to) {
        bool onScreen = isViewLoaded() && view()->window();
        if (isViewLoaded()) to->view();  // loads first, as on the phone
        if (onScreen && from) from->beginAppearanceTransition(false, false);
        if (onScreen) to->beginAppearanceTransition(true, false);
        if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
        selected_ = index;
        if (isViewLoaded()) {
            view()->insertSubview(to->view(), 0);
            layoutContent();
        }
        if (onScreen && from) from->endAppearanceTransition();
        if (onScreen) to->endAppearanceTransition();
    }
    tabBar_->setSelectedItem(to->tabBarItemPtr().get());
    if (fromUser && delegate_) delegate_->didSelectViewController(*this, *to);
}

void TabBarController::didSelectItem(TabBar&, TabBarItem& item) {
    for (std::size_t i = 0; i < controllers_.size(); ++i)
        if (controllers_[i]->tabBarItemPtr().get() == &item) {
            show(int(i), true);
            return;
        }
}

void TabBarController::setTabBarHidden(bool hidden) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    if (isViewLoaded()) layoutContent();
}

void TabBarController::layoutContent() {
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    tabBar_->setFrame(Rect(0, b.height() - kTabBarHeight, b.width(), kTabBarHeight));
    tabBar_->setHidden(barHidden_);
    double h = barHidden_ ? b.height() : b.height() - kTabBarHeight;
    if (auto* sel = selectedViewController(); sel && sel->isViewLoaded()) sel->view()->setFrame(Rect(0, 0, b.width(), h));
}

}  // namespace ui
