#pragma once
// A view controller: loads its view lazily, hears its view appear and disappear in the phone's
// order (containers and modal presentation pass the calls on), and presents other controllers
// modally over the whole window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UI/Geometry.h"
#include "UI/Responder.h"

namespace ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;
class Window;

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    virtual std::string className() const { return "ViewController"; }

    // The view, loaded on first use (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> v);
    // Makes a plain white view of the application frame's size; subclasses build their own.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillUnload() {}
    virtual void viewDidUnload() {}
    // Before system version 6 a controller whose view is off screen lets the view go (will and did
    // unload); later versions keep it, as the phone does.
    virtual void didReceiveMemoryWarning();
    // Upright portrait only unless a subclass says otherwise.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
        return o == InterfaceOrientation::Portrait;
    }

    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& t);
    NavigationItem& navigationItem();
    std::shared_ptr<NavigationItem> navigationItemPtr();
    TabBarItem& tabBarItem();
    std::shared_ptr<TabBarItem> tabBarItemPtr();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    bool hidesBottomBarWhenPushed = false;
    // Containers and full-screen controllers lay out under the status bar themselves.
    bool wantsFullScreenLayout = false;

    // Editing, and the Edit/Done item that toggles it.
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    std::shared_ptr<BarButtonItem> editButtonItem();

    // Where the controller sits.
    ViewController* parentViewController() const { return parent_; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }

    // Modal presentation: over the whole window, from the outermost container of this controller.
    void presentViewController(std::shared_ptr<ViewController> vc, bool animated, std::function<void()> completion = nullptr);
    void presentModalViewController(std::shared_ptr<ViewController> vc, bool animated) { presentViewController(std::move(vc), animated); }
    // Dismisses what this controller presents, or, when it presents nothing, itself.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* modalViewController() const { return presented_.get(); }
    // The controller that presented this one or one of its containers.
    ViewController* presentingViewController() const;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;

    // Appearance, as containers drive it: the will-call now, the did-call at the end. Repeated or
    // unbalanced calls are ignored, so a controller never hears "appear" twice in a row.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    // The next responder is the view's superview, as on the phone.
    Responder* nextResponder() const override;

protected:
    // The children whose views are on screen with this controller's (they hear appearance calls).
    virtual std::vector<ViewController*> appearanceChildren() const { return {}; }
    void setParent(ViewController* p) { parent_ = p; }
    friend class NavigationController;
    friend class TabBarController;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void finishPresentation(bool animated, std::function<void()> completion);
    void finishDismissal(std::shared_ptr<ViewController> presented, bool animated, std::function<void()> completion);

    std::shared_ptr<View> view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    bool editing_ = false;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    // Where the presenting controller's view went back to when the presentation ends.
    std::weak_ptr<View> hiddenSuperview_;
    std::size_t hiddenIndex_ = 0;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
};

// Puts `vc`'s view in the window as its root (with the appearance calls) in place of any earlier
// root controller's.
void setRootViewController(Window& window, std::shared_ptr<ViewController> vc);
std::shared_ptr<ViewController> rootViewController(const Window& window);

// Transitions (push, pop, presentation) that end later on the clock. Finishing one early runs
// its end now; a new transition first finishes any that is still running.
void scheduleTransitionEnd(double seconds, std::function<void()> end);
void finishPendingTransitions();
bool isTransitionPending();

}  // namespace ui
