#include "UI/NavigationController.h"

#include <algorithm>

#include "UI/Application.h"
#include "UI/ContainerView.h"
#include "UI/NavigationBar.h"
#include "UI/Screen.h"
#include "UI/TabBarController.h"
#include "UI/Toolbar.h"
#include "UI/Window.h"

namespace ui {

namespace {
constexpr double kPushDuration = 0.35;
constexpr double kNavBarHeight = 44;
}  // namespace

NavigationController::NavigationController() {
    wantsFullScreenLayout = true;
    bar_ = std::make_shared<NavigationBar>();
    bar_->setBackAction([this] { popViewControllerAnimated(true); });
    toolbar_ = std::make_shared<Toolbar>();
    toolbar_->setHidden(true);
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
    if (root) setViewControllers({std::move(root)}, false);
}

NavigationController::~NavigationController() {
    if (auto* c = isViewLoaded() ? dynamic_cast<ContainerView*>(view().get()) : nullptr) c->detach();
    bar_->setBackAction(nullptr);
}

void NavigationController::loadView() {
    auto v = std::make_shared<ContainerView>("NavigationContainerView", Screen::mainScreen().bounds(), [this] { layoutBars(); });
    v->addSubview(bar_);
    v->addSubview(toolbar_);
    setView(v);
    if (auto* top = topViewController()) v->insertSubview(top->view(), 0);
    layoutBars();
}

NavigationBar& NavigationController::navigationBar() { return *bar_; }
Toolbar& NavigationController::toolbar() { return *toolbar_; }

ViewController* NavigationController::visibleViewController() const {
    // What this controller presents, else the top controller, else what that one presents.
    ViewController* v = presentedViewController() ? presentedViewController() : topViewController();
    if (!v) return nullptr;
    while (v->presentedViewController()) v = v->presentedViewController();
    return v;
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
    if (auto* top = topViewController()) return {top};
    return {};
}

Rect NavigationController::contentFrame() {
    Rect b = view()->bounds();
    double statusTop = 0;
    if (!Application::sharedApplication().isStatusBarHidden()) {
        View* v = view().get();
        double y = v->window() ? v->convertPointToView({0, 0}, nullptr).y + v->window()->frame().y() : 0;
        statusTop = std::max(0.0, Screen::mainScreen().applicationFrame().y() - y);
    }
    double top = barHidden_ ? statusTop : statusTop + kNavBarHeight;
    double bottom = toolbarHidden_ ? b.height() : b.height() - kNavBarHeight;
    return Rect(0, top, b.width(), std::max(0.0, bottom - top));
}

void NavigationController::layoutBars() {
    if (!isViewLoaded()) return;
    Rect content = contentFrame();
    Rect b = view()->bounds();
    // A hidden bar keeps its place just above the content, off the top of the view.
    bar_->setFrame(Rect(0, content.y() - kNavBarHeight, b.width(), kNavBarHeight));
    bar_->setHidden(barHidden_);
    toolbar_->setFrame(Rect(0, b.height() - kNavBarHeight, b.width(), kNavBarHeight));
    toolbar_->setHidden(toolbarHidden_);
    if (!isTransitionPending())
        if (auto* top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(content);
}

void NavigationController::syncBars(bool animated) {
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_) items.push_back(vc->navigationItemPtr());
    bar_->setItems(items, animated);
    if (auto* top = topViewController()) toolbar_->setItems(top->toolbarItems(), animated);
    // A tab bar hides while any pushed controller asks for it.
    if (auto* tabs = tabBarController()) {
        bool hide = std::any_of(stack_.begin() + (stack_.empty() ? 0 : 1), stack_.end(),
                                [](auto& vc) { return vc->hidesBottomBarWhenPushed; });
        tabs->setTabBarHidden(hide);
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    finishPendingTransitions();
    auto from = stack_.empty() ? nullptr : stack_.back();
    addChildViewController(vc);
    stack_.push_back(vc);
    transition(from, vc, animated, true, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    finishPendingTransitions();
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    transition(popped, stack_.back(), animated, false, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(ViewController* vc, bool animated) {
    finishPendingTransitions();
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == vc; });
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    transition(from, stack_.back(), animated, false, popped);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    finishPendingTransitions();
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    auto from = stack_.empty() ? nullptr : stack_.back();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto& old : stack_)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) removed.push_back(old);
    for (auto& c : controllers) addChildViewController(c);
    stack_ = std::move(controllers);
    auto to = stack_.empty() ? nullptr : stack_.back();
    if (from == to) {
        syncBars(false);
        for (auto& r : removed) r->removeFromParentViewController();
        return;
    }
    bool forward = !from || std::find(stack_.begin(), stack_.end(), from) != stack_.end();
    transition(from, to, animated, forward, removed);
}

void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool animated, bool forward, std::vector<std::shared_ptr<ViewController>> removed) {
    syncBars(animated);
    if (!isViewLoaded()) {
        for (auto& r : removed) r->removeFromParentViewController();
        return;
    }
    if (to) to->view();  // loads first, as on the phone
    bool onScreen = view()->window() != nullptr;
    animated = animated && onScreen && from && to;
    if (delegate_ && to) delegate_->willShowViewController(*this, *to, animated);
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    Rect content = contentFrame();
    if (to) {
        auto tv = to->view();
        tv->setFrame(animated ? content.offsetBy(forward ? content.width() : -content.width(), 0) : content);
        view()->insertSubview(tv, 0);
        if (animated) {
            auto fv = from->view();
            View::animate(kPushDuration, [&] {
                tv->setFrame(content);
                fv->setFrame(content.offsetBy(forward ? -content.width() : content.width(), 0));
            });
        }
    }
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    scheduleTransitionEnd(animated ? kPushDuration : 0, [self, from, to, animated, onScreen, removed] {
        if (from && from != to && from->isViewLoaded()) {
            from->view()->removeFromSuperview();
            from->view()->setFrame(self->contentFrame());
        }
        if (onScreen) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        for (auto& r : removed) r->removeFromParentViewController();
        if (self->delegate_ && to) self->delegate_->didShowViewController(*self, *to, animated);
        self->layoutBars();
    });
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    if (!isViewLoaded()) return;
    if (animated) View::animate(kNavigationControllerHideShowBarDuration, [this] { layoutBars(); });
    else layoutBars();
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    if (hidden == toolbarHidden_) return;
    toolbarHidden_ = hidden;
    if (!isViewLoaded()) return;
    if (animated) View::animate(kNavigationControllerHideShowBarDuration, [this] { layoutBars(); });
    else layoutBars();
}

}  // namespace ui
