// The home panel on a headless phone: tiles and pages, dispatch, buttons, shake and activation.
#include <memory>
#include <string>

#include "AppShell/Configuration.h"
#include "AppShell/RZMotionManager.h"
#include "Device/MotionManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/Sandbox.h"
#include "HomePanel/AboutViewController.h"
#include "HomePanel/GyroscopeView.h"
#include "HomePanel/HalvernSettingViewController.h"
#include "HomePanel/MainPanelViewController.h"
#include "HomePanel/MetroBackgroundController.h"
#include "HomePanel/MetroButton.h"
#include "HomePanel/PageNumberView.h"
#include "HomeTest.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/Renderer.h"
#include "UI/Window.h"

namespace {

// Drives the home panel with taps, scrolling, simulated sensor readings and a stepped clock, and
// checks what it pushes, presents, draws and counts. A test first sets configuration and the hooks
// in modules(), then calls boot(), which builds window, panel and navigation controller and makes
// the application active. Module screens are stood in for by one small controller that reports the
// name it was given, so top() tells which module was opened. Animations finish once the clock is
// advanced, which lets a test look at the panel in the middle of a flip.
class Screen : public ui::ViewController {
public:
    explicit Screen(std::string n) : name(std::move(n)) {}
    std::string className() const override { return name; }
    std::string name;
};

// The name is copied into the factory but the counter stays a raw pointer, so the int must outlive
// the last call of the factory. Without a counter nothing is counted.
MainPanelModules::ScreenFactory screen(const std::string& name, int* made = nullptr) {
    return [name, made] {
        if (made) ++*made;
        return std::make_shared<Screen>(name);
    };
}

class Panel : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        modules().countEvent = [this](int e) { events.push_back(e); };
    }
    // The members are released by hand because a test may call this in the middle of its body. The
    // shared motion manager outlives the fixture, so its updates are stopped here.
    void TearDown() override {
        nav.reset();
        panel.reset();
        window.reset();
        RZMotionManager::sharedMotionManager().stopAccelerometerUpdates();
        HomeTest::TearDown();
    }
    // Hooks and settings that matter at launch must be in place before this call, since making the
    // application active already runs the panel's activation work, such as the block list date
    // check. The screen size is set first so that window and panel are built for it.
    void boot(double height = 480) {
        ui::Screen::mainScreen().configure({320, height}, 1);
        window = std::make_shared<ui::Window>();
        panel = std::make_shared<MainPanelViewController>();
        nav = std::make_shared<ui::NavigationController>(panel);
        ui::setRootViewController(*window, nav);
        window->makeKeyAndVisible();
        ui::Application::sharedApplication().becomeActive();
        fnd::Clock::advance(0.01);
    }
    // Gives the centre in window coordinates, so the result follows the scroll offset and must be
    // taken after scrolling. Tile 7 has its centre at x = 461 + 57.5 = 518.5; with the offset at
    // 320 it comes out at 198.5, inside the 320 points of the screen.
    ui::Point tileCenter(int i) const {
        auto& t = *panel->tiles()[std::size_t(i)];
        return t.convertPointToView({t.bounds().width() / 2, t.bounds().height() / 2}, nullptr);
    }
    ui::Point centerOf(ui::View& v) const { return v.convertPointToView({v.bounds().width() / 2, v.bounds().height() / 2}, nullptr); }
    std::string top() const { return nav->topViewController()->className(); }
    void join() { Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience"); }
    // With y and z at zero the strength of the shake is just x. The queue is waited for first and
    // the main loop run second, so that work the queue passes to the main loop is done on return;
    // a panel without a queue has nothing to wait for.
    void shake(double x) {
        dev::MotionManager::simulateAcceleration({x, 0, 0});
        if (auto* q = panel->shakeQueue()) q->waitUntilAllOperationsAreFinished();
        fnd::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MainPanelViewController> panel;
    std::shared_ptr<ui::NavigationController> nav;
    std::vector<int> events;
};

TEST_F(Panel, TwelveTilesOnTwoPagesInBothScreenSizes) {
    for (double height : {480.0, 568.0}) {
        boot(height);
        const bool tall = height == 568;
        ASSERT_EQ(panel->tiles().size(), 12u);
        const char* titles[] = {"骚扰拦截", "手机加速", "流量监控", "通讯录备份"};
        for (int i = 0; i < 12; ++i) {
            auto& t = *panel->tiles()[std::size_t(i)];
            EXPECT_EQ(t.tag(), 1000 + i);
            EXPECT_EQ(t.superview(), &panel->scrollView());
            if (i < 4) {
                EXPECT_EQ(t.titleText(), titles[i]);
            }
        }
        // Two columns 123 points apart and three rows 108 apart make a page. Tile 5 is in the
        // second column and third row: 18 + 123 = 141 and 90 + 2 * 108 = 306. Tile 11 has the same
        // place on page two, 141 + 320 = 461, and the tall screen moves the rows down by 30.
        EXPECT_EQ(panel->tiles()[0]->frame(), ui::Rect(18, tall ? 120 : 90, 115, 100));
        EXPECT_EQ(panel->tiles()[5]->frame(), ui::Rect(141, tall ? 336 : 306, 115, 100));
        EXPECT_EQ(panel->tiles()[6]->frame(), ui::Rect(338, tall ? 120 : 90, 115, 100));
        EXPECT_EQ(panel->tiles()[11]->frame(), ui::Rect(461, tall ? 336 : 306, 115, 100));
        EXPECT_EQ(panel->pageNumberView().frame().origin, (ui::Point{275, tall ? 475.0 : 382.0}));
        EXPECT_EQ(panel->scrollView().contentSize().width, 640);
        EXPECT_EQ(panel->scrollView().frame(), tall ? ui::Rect(0, 0, 320, 568) : ui::Rect(0, 0, 320, 460));
        EXPECT_EQ(panel->btnSettings().frame().y(), tall ? 60 : 30);
        EXPECT_NEAR(panel->imgvLogo().frame().midY(), panel->btnSettings().frame().midY(), 1);  // on the buttons' line
        EXPECT_TRUE(panel->imgvPageIndicatorLeft().isHighlighted());
        EXPECT_TRUE(nav->isNavigationBarHidden());
        // Each round needs a fresh fixture, so it is torn down and set up by hand. The last
        // SetUp() leaves a state for the framework's own TearDown() to take apart.
        TearDown();
        SetUp();
    }
}

TEST_F(Panel, PagingFlipsTheNumberAndCountsPageTwo) {
    join();
    boot();
    panel->scrollView().setContentOffset({320, 0});
    panel->scrollViewDidEndDecelerating(panel->scrollView());
    EXPECT_EQ(panel->pageNumberView().getCurNumber(), 2);
    EXPECT_TRUE(panel->imgvPageIndicatorRight().isHighlighted());
    // A second stop on page two is counted again although the page has not changed, hence two
    // equal events.
    panel->scrollViewDidEndDecelerating(panel->scrollView());
    EXPECT_EQ(events, (std::vector<int>{18000, 18000}));
    panel->scrollView().setContentOffset({0, 0});
    panel->scrollViewDidEndDecelerating(panel->scrollView());
    EXPECT_EQ(panel->pageNumberView().getCurNumber(), 1);
    EXPECT_TRUE(panel->imgvPageIndicatorLeft().isHighlighted());
}

TEST_F(Panel, TapFlipsThenPushesThePresentModule) {
    join();
    int made = 0;
    modules().memoryManager = screen("MemoryManagerViewController", &made);
    boot();
    // The tap only starts the flip. Until it ends the panel takes no touches and the top screen is
    // unchanged; 0.52 seconds is long enough for the flip to end and the push to follow.
    tap(tileCenter(1));
    EXPECT_FALSE(panel->view()->isUserInteractionEnabled());  // flipping
    EXPECT_FALSE(panel->tiles()[1]->layer().animationKeys().empty());
    EXPECT_EQ(top(), "MainPanelViewController");
    fnd::Clock::advance(0.52);
    EXPECT_EQ(top(), "MemoryManagerViewController");
    EXPECT_TRUE(panel->view()->isUserInteractionEnabled());
    EXPECT_EQ(events, std::vector<int>{17000});
    nav->popViewControllerAnimated(false);

    // A module missing from this build: the tile flips and opens nothing.
    tap(tileCenter(7 - 6 + 0));  // tile 1 again is present; tile 7 sits on page 2
    fnd::Clock::advance(0.52);
    nav->popViewControllerAnimated(false);
    panel->scrollView().setContentOffset({320, 0});
    tap(tileCenter(7));
    fnd::Clock::advance(0.52);
    EXPECT_EQ(top(), "MainPanelViewController");
    EXPECT_TRUE(panel->view()->isUserInteractionEnabled());
    EXPECT_EQ(made, 2);
}

TEST_F(Panel, BlockTileOpensHistoryWhenCallsWereBlocked) {
    struct Host : MainPanelHost {
        int badge = 2;
        int badgeBlockService() override { return badge; }
        void setBadgeBlockService(int b) override { badge = b; }
    };
    auto host = std::make_shared<Host>();
    modules().host = host;
    modules().callIntercepter = screen("CallIntercepterController");
    int seeded = 0;
    bool fresh = true;
    // The seed hook clears the flag that this one answers with, so two visits seed the settings
    // once.
    modules().shouldSeedCallIntercepterSettings = [&] { return fresh; };
    modules().seedCallIntercepterSettings = [&] { ++seeded, fresh = false; };
    int shown = 0;
    // The observer holds a reference to a local, so it is removed by its token before the test
    // returns.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("NotificationShowHistory",
                                                                      [&](const fnd::Notification&) { ++shown; });
    boot();
    // The first visit finds a badge of 2, posts the history notification and sets the badge to 0;
    // the second finds 0 and opens the screen without posting.
    for (int i = 0; i < 2; ++i) {
        tap(tileCenter(0));
        fnd::Clock::advance(0.52);
        EXPECT_EQ(top(), "CallIntercepterController");
        nav->popViewControllerAnimated(false);
    }
    EXPECT_EQ(shown, 1);  // the badge was cleared by the first visit
    EXPECT_EQ(host->badge, 0);
    EXPECT_EQ(seeded, 1);
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(Panel, SettingsAboutAndScannerButtons) {
    join();
    std::function<void()> dismissScanner;
    // The stub keeps the dismissal callback for the test to call later and reports a parsed text
    // while its screen is still being made.
    modules().barcode = [&](std::function<void()> willDismiss, std::function<void(const std::string&)> parsed) {
        dismissScanner = willDismiss;
        parsed("http://example.invalid");
        return std::make_shared<Screen>("ZDBarcodeViewController");
    };
    boot();
    EXPECT_TRUE(panel->view()->viewWithTag(5000));  // new tag on the settings button
    EXPECT_TRUE(panel->view()->viewWithTag(5001));  // and on the scanner's

    tap(centerOf(panel->btnSettings()));
    fnd::Clock::advance(1);
    // Each of the three buttons presents a navigation controller of its own, so the cast to the
    // container comes first and the wanted screen is its top controller.
    auto* modal = dynamic_cast<ui::NavigationController*>(nav->presentedViewController());
    ASSERT_TRUE(modal);
    EXPECT_TRUE(dynamic_cast<HalvernSettingViewController*>(modal->topViewController()));
    panel->dismissViewControllerAnimated(false);

    tap(centerOf(panel->btnAbout()));
    fnd::Clock::advance(1);
    modal = dynamic_cast<ui::NavigationController*>(nav->presentedViewController());
    ASSERT_TRUE(modal);
    EXPECT_TRUE(dynamic_cast<AboutViewController*>(modal->topViewController()));
    panel->dismissViewControllerAnimated(false);

    tap(centerOf(panel->btnBarCode()));
    fnd::Clock::advance(1);
    modal = dynamic_cast<ui::NavigationController*>(nav->presentedViewController());
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->topViewController()->className(), "ZDBarcodeViewController");
    dismissScanner();
    fnd::Clock::advance(1);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(Configuration::hasKey("kHalvernBarCodeIsNew"));
    EXPECT_FALSE(panel->view()->viewWithTag(5001));
    EXPECT_EQ(events, (std::vector<int>{12000, 21001, 21000}));
}

TEST_F(Panel, SettingsOpenAndCloseThroughTheDriverOnTheCustomBar) {
    boot();
    ui::Driver driver;
    ASSERT_TRUE(driver.tap(panel->btnSettings())) << driver.lastError();
    EXPECT_TRUE(driver.expect("设置"));
    EXPECT_TRUE(driver.expect("背景使用"));
    ASSERT_TRUE(driver.tap("返回")) << driver.lastError();
    driver.wait(1);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_FALSE(driver.expect("背景使用"));
}

TEST_F(Panel, ShakeOfMoreThanFiveGOpensTheGameOnce) {
    join();
    Configuration::setObject(fnd::Value(true), "KeyBounceBallOpen");
    int made = 0;
    modules().bounceBall = screen("BounceBallViewController", &made);
    boot();
    ASSERT_TRUE(panel->isShakeTriggerOn());
    // The limit is exclusive: a reading of exactly 5.0 does nothing and 5.01 opens the game.
    shake(5.0);
    EXPECT_EQ(top(), "MainPanelViewController");
    shake(5.01);
    EXPECT_EQ(top(), "BounceBallViewController");
    EXPECT_FALSE(panel->isShakeTriggerOn());
    shake(6);  // the trigger is off while the game is open
    EXPECT_EQ(made, 1);
    EXPECT_EQ(events, std::vector<int>{3005});
}

TEST_F(Panel, ShakeIgnoredUnderAnAlertOrWhenSwitchedOff) {
    Configuration::setObject(fnd::Value(true), "KeyBounceBallOpen");
    modules().bounceBall = screen("BounceBallViewController");
    boot();
    panel->messageShow("hello");
    shake(5.5);
    EXPECT_EQ(top(), "MainPanelViewController");
    ui::PopupView::dismissAllSilently();
    Configuration::setObject(fnd::Value(false), "KeyBounceBallOpen");
    // The panel takes up the changed setting when the application becomes active again, so the
    // test leaves and returns.
    ui::Application::sharedApplication().resignActive();
    ui::Application::sharedApplication().becomeActive();
    EXPECT_FALSE(panel->isShakeTriggerOn());
}

TEST_F(Panel, NuisanceFileCheckedOnceADayOnActivation) {
    int downloads = 0;
    modules().downloadBlockList = [&](int type) { downloads += type == 0; };
    boot();  // the first activation stores 1970 and downloads nothing
    EXPECT_EQ(downloads, 0);
    EXPECT_TRUE(Configuration::hasKey("kCloudSpamListCheckDate"));
    auto& app = ui::Application::sharedApplication();
    // The stored date of 1970 is more than a day back, so this activation downloads. One hour
    // later nothing is due; after another 86400 seconds 90000 have passed since the download and
    // the next one follows.
    app.resignActive();
    app.becomeActive();
    EXPECT_EQ(downloads, 1);
    fnd::Clock::advance(3600);
    app.resignActive();
    app.becomeActive();
    EXPECT_EQ(downloads, 1);
    fnd::Clock::advance(86400);
    app.resignActive();
    app.becomeActive();
    EXPECT_EQ(downloads, 2);
}

// With the background's motion on, the picture drifts under the tiles as far as the tilt takes it
// (130 points across, 140 down). Wherever it comes to rest, on either page, either built-in
// picture and either screen height, every text passes the screen check.
TEST_F(Panel, EveryTextStaysReadableWhereverTheMovingBackgroundRests) {
    Configuration::setInt(0, "KeyMainPanelBackgroundType");
    Configuration::setObject(fnd::Value(true), "KeyMainPanelBackgroundMotionOn");
    dev::MotionManager::setDeviceMotionAvailable(true);  // a phone that reports its attitude
    for (const char* picture : {"1", "2"}) {
        for (double height : {480.0, 568.0}) {
            SCOPED_TRACE(std::string("picture ") + picture + " at " + std::to_string(int(height)));
            Configuration::setObject(fnd::Value(picture), "KeyMainPanelBackImageTag");
            boot(height);
            GyroscopeView& drifting = *panel->backgroundController().gyroscopeView();
            ASSERT_TRUE(drifting.isUpdating());
            ui::Driver driver;
            for (int page : {0, 1}) {
                panel->scrollView().setContentOffset({320.0 * page, 0});
                // Eleven steps each way give 121 resting places a page, 968 checks over two pages,
                // two heights and two pictures.
                for (double fx = 0; fx >= -130; fx -= 13) {
                    for (double fy = 0; fy >= -140; fy -= 14) {
                        // The attitude that rests the picture there: fx = 140 roll - 210, fy = 170 pitch - 255.
                        dev::DeviceMotion attitude;
                        // The formulas solved for the attitude: fx = 0 needs a roll of 1.5 and fx
                        // = -130 one of 80 / 140, about 0.57; fy = 0 needs a pitch of 1.5 and fy =
                        // -140 one of 115 / 170, about 0.68.
                        attitude.roll = (fx + 210) / 140;
                        attitude.pitch = (fy + 255) / 170;
                        dev::MotionManager::simulateDeviceMotion(attitude);
                        fnd::Clock::advance(0.5);  // the next reading and the drift to it
                        // The text check means something only if the picture really rests where
                        // intended, so a miss here ends the test, while an unreadable text is
                        // recorded and the walk goes on.
                        ASSERT_NEAR(drifting.frame().x(), fx, 0.01);
                        ASSERT_NEAR(drifting.frame().y(), fy, 0.01);
                        EXPECT_TRUE(driver.checkScreen()) << "page " << page + 1 << " at " << fx << ", " << fy << ":\n"
                                                          << driver.lastError();
                    }
                }
            }
            nav.reset();
            panel.reset();
            window.reset();
        }
    }
    // This switch belongs to the shared motion manager, not to the fixture, and would stay on for
    // later tests.
    dev::MotionManager::setDeviceMotionAvailable(false);
}

TEST_F(Panel, RendersPageOneWithItsTiles) {
    modules().freeMemory = fixedBytes(30, 100);
    modules().freeSpace = fixedBytes(40, 100);
    modules().unreadHistoryCount = [] { return 3L; };
    boot();
    const std::string path = fnd::Sandbox::tmp() + "/home_panel.png";
    ASSERT_TRUE(ui::renderToPNG(*window, path));
    auto image = ui::Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (ui::Size{320, 480}));
    for (int i = 0; i < 6; ++i) {
        const ui::Rect f = panel->tiles()[std::size_t(i)]->frame();
        // The corner is taken one point inside the tile, because a rectangle does not contain its
        // far edges. For tile 5 that is (255, 405), within the 460 high scroll area.
        EXPECT_TRUE(ui::Rect(0, 0, 320, 460).contains({f.maxX() - 1, f.maxY() - 1})) << i;
    }
    if (const char* keep = std::getenv("HALVERN_KEEP_RENDER")) ui::renderToPNG(*window, keep);
}

}  // namespace
