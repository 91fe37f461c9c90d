// View controllers in containers: appearance calls in the phone's order for pushes, pops, modal
// presentation and tabs, the stack operations, and what the bars show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITest.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/Driver.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/TabBarController.h"

using namespace ui;

namespace {

std::vector<std::string> journal;

class Page : public ViewController {
public:
    explicit Page(std::string name) : name_(std::move(name)) { setTitle(name_); }
    std::string className() const override { return name_; }
    void viewDidLoad() override { journal.push_back(name_ + " didLoad"); }
    void viewWillAppear(bool) override { journal.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { journal.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { journal.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { journal.push_back(name_ + " didDisappear"); }
    void viewDidUnload() override { journal.push_back(name_ + " didUnload"); }

private:
    std::string name_;
};

class Recorder : public NavigationControllerDelegate, public TabBarControllerDelegate {
public:
    void willShowViewController(NavigationController&, ViewController& vc, bool) override {
        journal.push_back("delegate willShow " + vc.className());
    }
    void didShowViewController(NavigationController&, ViewController& vc, bool) override {
        journal.push_back("delegate didShow " + vc.className());
    }
    std::optional<bool> shouldSelectViewController(TabBarController&, ViewController& vc) override {
        return vc.className() != "Locked";
    }
    void didSelectViewController(TabBarController&, ViewController& vc) override {
        journal.push_back("tab " + vc.className());
    }
};

class NavigationTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        journal.clear();
    }
    std::vector<std::string> take() {
        auto j = journal;
        journal.clear();
        return j;
    }
    Driver driver;
};

TEST_F(NavigationTest, PushAndPopCallAppearanceInThePhonesOrder) {
    auto a = std::make_shared<Page>("A");
    auto b = std::make_shared<Page>("B");
    auto nav = std::make_shared<NavigationController>(a);
    Recorder recorder;
    nav->setDelegate(&recorder);
    setRootViewController(*window, nav);
    EXPECT_EQ(take(), (std::vector<std::string>{"A didLoad", "A willAppear", "A didAppear"}));

    nav->pushViewController(b, true);
    // Until the slide ends only the will-calls have come.
    EXPECT_EQ(take(), (std::vector<std::string>{"B didLoad", "delegate willShow B", "A willDisappear", "B willAppear"}));
    fnd::Clock::advance(0.2);
    EXPECT_TRUE(journal.empty());
    fnd::Clock::advance(0.2);
    EXPECT_EQ(take(), (std::vector<std::string>{"A didDisappear", "B didAppear", "delegate didShow B"}));
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(a->view()->window(), nullptr);
    EXPECT_EQ(b->view()->frame(), Rect(0, 64, 320, 416));  // under the status bar and the bar

    auto popped = nav->popViewControllerAnimated(false);
    EXPECT_EQ(popped, b);
    EXPECT_EQ(take(), (std::vector<std::string>{"delegate willShow A", "B willDisappear", "A willAppear",
                                                "B didDisappear", "A didAppear", "delegate didShow A"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
    EXPECT_TRUE(journal.empty());
}

TEST_F(NavigationTest, StackOperationsAndTheBackButton) {
    auto a = std::make_shared<Page>("A"), b = std::make_shared<Page>("B"), c = std::make_shared<Page>("C");
    auto nav = std::make_shared<NavigationController>(a);
    setRootViewController(*window, nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    EXPECT_EQ(nav->navigationBar().backButton()->currentTitle(), "B");
    take();
    // Back from C: only B and C hear of it.
    ASSERT_TRUE(driver.back()) << driver.lastError();
    EXPECT_EQ(take(), (std::vector<std::string>{"C willDisappear", "B willAppear", "C didDisappear", "B didAppear"}));
    nav->pushViewController(c, false);
    take();
    auto popped = nav->popToRootViewControllerAnimated(true);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(popped[1], c);
    driver.wait(0.5);
    // B was never on screen during the pop: it hears nothing.
    EXPECT_EQ(take(), (std::vector<std::string>{"C willDisappear", "A willAppear", "C didDisappear", "A didAppear"}));
    EXPECT_TRUE(nav->popToViewController(a.get(), false).empty());
    EXPECT_FALSE(driver.back());

    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->navigationBar().isHidden());
    EXPECT_EQ(a->view()->frame(), Rect(0, 20, 320, 460));
}

TEST_F(NavigationTest, ModalOverAStackRestoresTheStack) {
    auto a = std::make_shared<Page>("A"), b = std::make_shared<Page>("B");
    auto nav = std::make_shared<NavigationController>(a);
    setRootViewController(*window, nav);
    nav->pushViewController(b, false);
    take();

    auto m = std::make_shared<Page>("M");
    auto modalNav = std::make_shared<NavigationController>(m);
    bool presented = false;
    b->presentViewController(modalNav, true, [&] { presented = true; });
    EXPECT_EQ(take(), (std::vector<std::string>{"M didLoad", "B willDisappear", "M willAppear"}));
    driver.wait(0.5);
    EXPECT_TRUE(presented);
    EXPECT_EQ(take(), (std::vector<std::string>{"B didDisappear", "M didAppear"}));
    EXPECT_EQ(nav->presentedViewController(), modalNav.get());
    EXPECT_EQ(m->presentingViewController(), nav.get());
    EXPECT_EQ(nav->view()->window(), nullptr);
    EXPECT_EQ(nav->visibleViewController(), modalNav.get());

    // The presented screen dismisses itself.
    m->dismissViewControllerAnimated(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"M willDisappear", "B willAppear"}));
    driver.wait(0.5);
    EXPECT_EQ(take(), (std::vector<std::string>{"M didDisappear", "B didAppear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(nav->view()->window(), window.get());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->view()->window(), window.get());
    ASSERT_TRUE(driver.back());
    EXPECT_EQ(nav->topViewController(), a.get());
}

TEST_F(NavigationTest, TabsSwitchByTapAndAskTheDelegate) {
    auto one = std::make_shared<Page>("One"), two = std::make_shared<Page>("Two");
    auto locked = std::make_shared<Page>("Locked");
    auto navTwo = std::make_shared<NavigationController>(two);
    navTwo->setTitle("Two");
    navTwo->tabBarItem().setTag(7);
    auto tabs = std::make_shared<TabBarController>();
    Recorder recorder;
    tabs->setDelegate(&recorder);
    tabs->setViewControllers({one, navTwo, locked});
    setRootViewController(*window, tabs);
    EXPECT_EQ(take(), (std::vector<std::string>{"One didLoad", "One willAppear", "One didAppear"}));
    EXPECT_EQ(one->view()->frame(), Rect(0, 0, 320, 431));

    ASSERT_TRUE(driver.tap("Two")) << driver.lastError();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(tabs->selectedViewController()->tabBarItem().tag(), 7);
    EXPECT_EQ(take(), (std::vector<std::string>{"Two didLoad", "One willDisappear", "Two willAppear",
                                                "One didDisappear", "Two didAppear", "tab NavigationController"}));
    driver.tap("Locked");
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(take().empty());

    // A pushed screen that hides the bottom bar takes the tab bar away until it is popped.
    auto detail = std::make_shared<Page>("Detail");
    detail->hidesBottomBarWhenPushed = true;
    navTwo->pushViewController(detail, false);
    EXPECT_TRUE(tabs->isTabBarHidden());
    navTwo->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->isTabBarHidden());
    tabs->setSelectedIndex(0);  // from code: no delegate call
    EXPECT_EQ(journal.back(), "One didAppear");
}

}  // namespace

namespace {

TEST_F(NavigationTest, MemoryWarningsUnloadHiddenViewsOnlyBeforeVersionSix) {
    auto a = std::make_shared<Page>("A"), b = std::make_shared<Page>("B");
    auto nav = std::make_shared<NavigationController>(a);
    setRootViewController(*window, nav);
    nav->pushViewController(b, false);
    take();
    Application::sharedApplication().receiveMemoryWarning();
    EXPECT_TRUE(a->isViewLoaded());
    Device::currentDevice().setSystemVersion("5.1");
    Application::sharedApplication().receiveMemoryWarning();
    EXPECT_FALSE(a->isViewLoaded());  // off screen: let go
    EXPECT_TRUE(b->isViewLoaded());   // on screen: kept
    EXPECT_EQ(take(), (std::vector<std::string>{"A didUnload"}));
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(take().front(), "A didLoad");  // loads again when it comes back
    Device::currentDevice().setSystemVersion("6.1");
}

}  // namespace
