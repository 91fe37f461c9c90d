// Every screen the app has, walked as a new user walks it on both phone sizes, and the cover it
// lays over the screen in the background: each is rendered and checked (ui::Driver::checkScreen).
// The renders are kept in the build folder (screens/) for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "App/HalvernAppDelegate.h"
#include "App/main.h"
#include "AppShell/ServiceHosts.h"
#include "Device/Camera.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "HomePanel/BackgroudImagePreviewViewController.h"
#include "HomePanel/CutImageViewController.h"
#include "Net/Reachability.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/NavigationController.h"
#include "UI/Painter.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "UI/ViewController.h"
#include "UI/Window.h"
#include "UrlSafety/UrlSafetyService.h"
#include "Foundation/Bundle.h"
#include "support/Fixtures.h"
#include "support/Texts.h"

namespace {

class ScreenWalk : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{420000000});
        ui::Screen::mainScreen().configure({320, double(GetParam())}, 2);
        ui::PopupView::dismissAllSilently();
        ui::Image::clearCache();
        folder = std::string(HALVERN_BINARY_DIR) + "/screens";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        driver.reset();
        fnd::DispatchQueue::drain(10);
        ui::Application::main(std::make_shared<ui::Application>(), std::make_shared<ui::ApplicationDelegate>());
        ui::Screen::mainScreen().configure({320, 480}, 2);
        fnd::Clock::useReal();
    }
    // Renders the screen as it stands and checks it as the walks do: only bundle pictures, no key
    // without a text, no fixed text cut or covered, every text readable.
    void look(const std::string& name) {
        ASSERT_TRUE(driver.shot(folder + "/" + name + "-" + std::to_string(GetParam()) + ".png")) << driver.lastError();
        EXPECT_TRUE(driver.checkScreen()) << name << ":\n" << driver.lastError();
    }
    // The view controller on top of everything: the last one presented, else the window's root.
    ui::ViewController* frontmost() {
        ui::ViewController* vc = ui::rootViewController(*HalvernAppDelegate::shared()->window()).get();
        while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
        return vc;
    }
    // The screen's own back button (the kit's custom one), else the bar's.
    bool goBack() {
        bool ok = driver.tap("返回") || driver.back();

        driver.wait(1);
        return ok;
    }
    ui::Driver driver;
    std::string folder;
};

TEST_P(ScreenWalk, EveryScreenDrawsOnlyBundlePictures) {
    HalvernMain();
    driver.wait(0);

    // First run: the agreement, then the four introduction pages.
    look("agreement");
    ASSERT_TRUE(driver.tap(tr("Agree")));
    for (int page = 1; page <= 4; ++page) {
        look("introduction-" + std::to_string(page));
        if (page < 4) {
            ASSERT_TRUE(driver.swipe(ui::Point{250, 200}, ui::Point{50, 200}));
        }
    }
    // The start button's word is the string table's, drawn as text that the screen check reads.
    ASSERT_TRUE(driver.expect("开始体验"));
    ASSERT_TRUE(driver.tap("开始体验"));
    driver.wait(1);

    // Both pages of the home panel.
    ASSERT_TRUE(driver.expect("骚扰拦截"));
    look("home-1");
    ASSERT_TRUE(driver.swipe(ui::Point{250, 250}, ui::Point{30, 250}));
    driver.wait(1);
    ASSERT_TRUE(driver.expect("防盗报警"));
    look("home-2");

    // The QR scanner: the first-use tip, a text read, a web address checked and found dangerous,
    // one found safe and opened in the browser.
    svc::UrlSafetyService urlSafety(fnd::Bundle::main().settingString("UrlSafetyMarker"),
                                    fnd::Bundle::main().settingString("UrlSafetyLetterMap"));
    ASSERT_TRUE(urlSafety.start());
    urlSafety.setVerdict("danger.test", svc::UrlSafetyService::Verdict::Dangerous);
    ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, urlSafety.baseURL());
    net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
    auto camera = [](const std::string& picture) {
        dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {fixturePath("scanner/" + picture + ".png")});
    };
    camera("hello");
    ASSERT_TRUE(driver.tap("二维码"));
    driver.wait(3);
    look("scanner-first-use");
    driver.wait(6);
    ASSERT_TRUE(driver.expect("扫描已完成"));
    look("scanner-text");
    camera("http-danger");
    ASSERT_TRUE(driver.tap("继续扫描"));
    look("scanner-checking");
    driver.wait(3);
    ASSERT_TRUE(driver.expect("危险二维码，包含恶意网站"));
    look("scanner-dangerous");
    camera("http-safe");
    ASSERT_TRUE(driver.tap("继续扫描"));
    driver.wait(3);
    // The safe card, turned over; it is on its way up (the browser follows when it is gone), so it
    // is drawn but not checked: its texts fade as it goes.
    ASSERT_TRUE(driver.shot(folder + "/scanner-safe-" + std::to_string(GetParam()) + ".png")) << driver.lastError();
    driver.wait(5);
    ASSERT_TRUE(driver.expect("可以放心访问该网站"));
    look("scanner-browser");
    // Nothing serves safe.test here: the browser says the page cannot be opened. The refusal comes
    // from the machine's resolver in real time, which a busy machine can hold back for longer than
    // a few virtual seconds take.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!driver.expect("无法打开网页！") && std::chrono::steady_clock::now() < giveUp) driver.wait(1);
    ASSERT_TRUE(driver.expect("无法打开网页！")) << driver.tree();
    look("scanner-browser-unavailable");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    ASSERT_TRUE(goBack());  // to the scanner
    dev::Camera::removeAllDevices();
    ASSERT_TRUE(goBack());  // to the panel
    ASSERT_TRUE(driver.expect("防盗报警"));
    net::Reachability::setTestStatus(std::nullopt);
    ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, "");

    // The companion anti-theft app is not installed: its poster.
    ASSERT_TRUE(driver.tap("防盗报警"));
    driver.wait(1);
    look("poster");
    ASSERT_TRUE(driver.tap("关闭"));
    driver.wait(3);
    ASSERT_TRUE(driver.swipe(ui::Point{30, 250}, ui::Point{250, 250}));
    driver.wait(1);

    // Settings, the background chooser and the preview of an own photo.
    ASSERT_TRUE(driver.tap("Settings"));  // the picture button's accessibility label
    driver.wait(1);
    look("settings");
    ASSERT_TRUE(driver.tap("背景图片选择"));
    driver.wait(1);
    look("background-picker");
    auto* nav = dynamic_cast<ui::NavigationController*>(frontmost());
    ASSERT_TRUE(nav);
    ui::ImageContext photo({600, 800}, true, 1);
    photo.painter().drawLinearGradient({ui::Color::rgb255(40, 120, 200), ui::Color::rgb255(240, 200, 120)}, {0, 1},
                                       {0, 0}, {0, 800});
    auto preview = std::make_shared<BackgroudImagePreviewViewController>();
    preview->setImage(photo.image());
    preview->setParentCtrl(nav->viewControllers().back());
    nav->pushViewController(preview, false);
    driver.wait(1);
    look("background-preview");
    nav->popViewControllerAnimated(false);
    driver.wait(1);
    ASSERT_TRUE(goBack());  // to the settings
    ASSERT_TRUE(goBack());  // to the panel

    // About and the agreement read from it.
    ASSERT_TRUE(driver.tap("About"));  // the picture button's accessibility label
    driver.wait(1);
    look("about");
    ASSERT_TRUE(driver.tap("软件许可协议"));
    driver.wait(1);
    look("agreement-from-about");
    while (!driver.expect("骚扰拦截")) ASSERT_TRUE(goBack());  // through the about screen to the panel

    // The settings guide from the logo over the status bar, with one of its pages open.
    ASSERT_TRUE(driver.tap(ui::Point{307, 10}));
    driver.wait(1);
    look("settings-guide");
    ASSERT_TRUE(driver.tap(ui::Point{45, 52}));  // the Wi-Fi button
    driver.wait(1);
    look("settings-guide-page");
    ASSERT_TRUE(driver.tap(ui::Point{307, 10}));
    driver.wait(1);

    // The crop screen, which the kit offers but no screen opens: presented over the panel.
    auto crop = std::make_shared<CutImageViewController>();
    auto cropNav = std::make_shared<ui::NavigationController>(crop);
    frontmost()->presentViewController(cropNav, false);
    driver.wait(1);
    look("crop");

    // Sent to the background, the app lays its cover picture over the screen.
    ui::Application::sharedApplication().enterBackground();
    driver.wait(0);
    look("cover");
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, ScreenWalk, testing::Values(480, 568),
                         [](const testing::TestParamInfo<int>& info) { return "Height" + std::to_string(info.param); });

}  // namespace
