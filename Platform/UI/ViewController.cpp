#include "UI/ViewController.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "UI/Application.h"
#include "UI/BarButtonItem.h"
#include "UI/Device.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "UI/TabBar.h"
#include "UI/TabBarController.h"
#include "UI/Window.h"

namespace ui {

namespace {
constexpr double kModalDuration = 0.4;

struct PendingTransition {
    fnd::RunLoop::TaskId task = 0;
    std::function<void()> end;
};
PendingTransition& pending() {
    static PendingTransition* p = [] {
        // The clock of a new run has dropped the old run's tasks; their ends are dropped too.
        fnd::Sandbox::addResetHook([] { pending() = PendingTransition{}; });
        return new PendingTransition;
    }();
    return *p;
}

// The application frame in the window's coordinates.
Rect applicationFrameIn(const Window& w) {
    Rect app = Screen::mainScreen().applicationFrame();
    Rect f = w.frame();
    return app.offsetBy(-f.x(), -f.y());
}

Rect frameFor(const ViewController& vc, const Window& w) {
    return vc.wantsFullScreenLayout ? w.bounds() : applicationFrameIn(w);
}

struct RootEntry {
    std::weak_ptr<View> window;
    std::shared_ptr<ViewController> controller;
};
std::map<const Window*, RootEntry>& roots() {
    static auto& r = *[] {
        fnd::Sandbox::addResetHook([] { roots().clear(); });
        return new std::map<const Window*, RootEntry>();
    }();
    for (auto it = r.begin(); it != r.end();) it = it->second.window.expired() ? r.erase(it) : std::next(it);
    return r;
}
}  // namespace

void scheduleTransitionEnd(double seconds, std::function<void()> end) {
    finishPendingTransitions();
    if (seconds <= 0) {
        end();
        return;
    }
    auto& p = pending();
    p.end = std::move(end);
    p.task = fnd::RunLoop::main().postAfter(seconds, [] {
        auto& q = pending();
        auto run = std::move(q.end);
        q.end = nullptr, q.task = 0;
        if (run) run();
    });
}

void finishPendingTransitions() {
    auto& p = pending();
    if (!p.end) return;
    fnd::RunLoop::main().cancel(p.task);
    auto run = std::move(p.end);
    p.end = nullptr, p.task = 0;
    run();
}

bool isTransitionPending() { return pending().end != nullptr; }

void setRootViewController(Window& window, std::shared_ptr<ViewController> vc) {
    auto& entry = roots()[&window];
    entry.window = window.weak_from_this();
    auto old = entry.controller;
    if (old == vc) return;
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        old->endAppearanceTransition();
    }
    entry.controller = vc;
    if (!vc) return;
    auto v = vc->view();
    v->setFrame(frameFor(*vc, window));
    vc->beginAppearanceTransition(true, false);
    window.addSubview(v);
    vc->endAppearanceTransition();
}

std::shared_ptr<ViewController> rootViewController(const Window& window) {
    auto& r = roots();
    auto it = r.find(&window);
    return it == r.end() ? nullptr : it->second.controller;
}

ViewController::ViewController() {
    // Every controller hears the system's memory warnings, as on the phone.
    fnd::NotificationCenter::defaultCenter().addObserverFor(this, ApplicationDidReceiveMemoryWarningNotification, nullptr,
                                                            [this](const fnd::Notification&) { didReceiveMemoryWarning(); });
}

ViewController::~ViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
    for (auto& c : children_) c->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) ViewController::loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> v) {
    if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
    view_ = std::move(v);
    if (view_) view_->setViewDelegate(this);
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Rect({0, 0}, Screen::mainScreen().applicationFrame().size));
    v->setBackgroundColor(Color::whiteColor());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(v);
}

void ViewController::didReceiveMemoryWarning() {
    if (Device::currentDevice().majorVersion() >= 6 || !view_ || view_->window()) return;
    viewWillUnload();
    setView(nullptr);
    viewDidUnload();
}

void ViewController::setTitle(const std::string& t) {
    title_ = t;
    navigationItem().setTitle(t);
    if (tabBarItem_) tabBarItem_->setTitle(t);
}

NavigationItem& ViewController::navigationItem() { return *navigationItemPtr(); }

std::shared_ptr<NavigationItem> ViewController::navigationItemPtr() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

TabBarItem& ViewController::tabBarItem() { return *tabBarItemPtr(); }

std::shared_ptr<TabBarItem> ViewController::tabBarItemPtr() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr, 0);
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
    toolbarItems_ = std::move(items);
    if (auto* nav = navigationController(); nav && nav->topViewController() == this) nav->toolbar().setItems(toolbarItems_, animated);
}

void ViewController::setEditing(bool editing, bool) {
    editing_ = editing;
    if (editButtonItem_) {
        editButtonItem_->setTitle(editing ? "Done" : "Edit");
        editButtonItem_->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
    }
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem() {
    if (!editButtonItem_) {
        editButtonItem_ = BarButtonItem::withTitle(editing_ ? "Done" : "Edit", BarButtonItemStyle::Bordered,
                                                   [this](BarButtonItem&) { setEditing(!editing_, true); });
    }
    return editButtonItem_;
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tab = dynamic_cast<TabBarController*>(p)) return tab;
    return nullptr;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    ViewController* p = parent_;
    if (!p) return;
    auto keep = shared_from_this();
    auto& list = p->children_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* c = this; c; c = c->parent_)
        if (c->presenting_) return c->presenting_;
    return nullptr;
}

Responder* ViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        view();
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (ViewController* c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (ViewController* c : appearanceChildren()) c->endAppearanceTransition();
}

// ---- Modal presentation -------------------------------------------------------------------------

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
    if (!vc) return;
    ViewController* host = this;
    while (host->parent_) host = host->parent_;
    if (host->presented_) {
        std::fprintf(stderr, "ViewController: %s already presents %s; %s is not presented\n", host->className().c_str(),
                     host->presented_->className().c_str(), vc->className().c_str());
        return;
    }
    finishPendingTransitions();
    auto hostView = host->view();
    Window* w = hostView->window();
    if (!w) {
        std::fprintf(stderr, "ViewController: %s is not in a window; %s is not presented\n", host->className().c_str(),
                     vc->className().c_str());
        return;
    }
    host->presented_ = vc;
    vc->presenting_ = host;
    auto v = vc->view();
    Rect frame = frameFor(*vc, *w);
    host->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    if (animated) {
        v->setFrame(frame.offsetBy(0, w->bounds().height()));
        w->addSubview(v);
        View::animate(kModalDuration, [&] { v->setFrame(frame); });
    } else {
        v->setFrame(frame);
        w->addSubview(v);
    }
    host->finishPresentation(animated, std::move(completion));
}

void ViewController::finishPresentation(bool animated, std::function<void()> completion) {
    auto self = shared_from_this();
    scheduleTransitionEnd(animated ? kModalDuration : 0, [self, completion] {
        auto vc = self->presented_;
        // A full-screen presentation takes the presenter's view out of the window until it ends.
        if (auto hv = self->view_; hv && hv->superview()) {
            View* sup = hv->superview();
            auto& subs = sup->subviews();
            self->hiddenIndex_ = std::size_t(std::find(subs.begin(), subs.end(), hv) - subs.begin());
            self->hiddenSuperview_ = sup->weak_from_this();
            hv->removeFromSuperview();
        }
        self->endAppearanceTransition();
        if (vc) vc->endAppearanceTransition();
        if (completion) completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    finishPendingTransitions();
    ViewController* host = nullptr;
    if (presented_) {
        host = this;
    } else {
        ViewController* outer = this;
        while (outer->parent_) outer = outer->parent_;
        host = outer->presented_ ? outer : outer->presenting_;
    }
    if (!host || !host->presented_) return;
    auto vc = host->presented_;
    // Whatever the presented controller presents goes first, at once.
    if (vc->presented_) vc->dismissViewControllerAnimated(false);
    vc->beginAppearanceTransition(false, animated);
    host->beginAppearanceTransition(true, animated);
    if (auto hv = host->view_) {
        if (auto sup = host->hiddenSuperview_.lock()) sup->insertSubview(hv, host->hiddenIndex_);
        host->hiddenSuperview_.reset();
    }
    if (animated && vc->isViewLoaded()) {
        auto v = vc->view();
        Rect f = v->frame();
        double drop = v->window() ? v->window()->bounds().height() : f.height();
        View::animate(kModalDuration, [&] { v->setFrame(f.offsetBy(0, drop)); });
    }
    host->finishDismissal(vc, animated, std::move(completion));
}

void ViewController::finishDismissal(std::shared_ptr<ViewController> vc, bool animated, std::function<void()> completion) {
    auto self = shared_from_this();
    scheduleTransitionEnd(animated ? kModalDuration : 0, [self, vc, completion] {
        if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
        if (self->presented_ == vc) self->presented_.reset();
        vc->presenting_ = nullptr;
        vc->endAppearanceTransition();
        self->endAppearanceTransition();
        if (completion) completion();
    });
}

}  // namespace ui
