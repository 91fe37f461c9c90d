/*
 * Gives each scanner test the same starting state and clears up after it. SetUp fixes the clock,
 * screen, network status and service address, which are process-wide, and TearDown lets go of the
 * views before it puts most of those settings back. In between, a test chooses the camera picture,
 * opens the scanner and moves virtual time on with wait. It then reads the outcome from the
 * owner's records or from the card and tool bar helpers.
 */
#pragma once
// The scanner's screens on a 320-point screen at scale 1 and the virtual clock: a key window, the
// back camera before a QR picture of tests/fixtures/scanner, the network up, and the loopback URL
// safety service, which finds danger.test dangerous and broken.test broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "AppShell/ServiceHosts.h"
#include "Device/AudioPlayer.h"
#include "Device/Camera.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/Sandbox.h"
#include "Net/Reachability.h"
#include "Scanner/YKClipLabel.h"
#include "Scanner/YKDataService.h"
#include "Scanner/YKResultView.h"
#include "Scanner/YKToolBarView.h"
#include "Scanner/ZDBarcodeViewController.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/MenuController.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "UI/Window.h"
#include "UrlSafety/UrlSafetyService.h"
#include "support/Fixtures.h"

// Keeps results in order of arrival, repeats included, so a test can tell one report from two.
struct ScannerOwner : ZDBarcodeViewControllerDelegate {
    int dismissals = 0;
    std::vector<std::string> parsed;
    void barcodeWillDismiss(ZDBarcodeViewController&) override { ++dismissals; }
    void barcodeParsed(ZDBarcodeViewController&, const std::string& result) override { parsed.push_back(result); }
};

class ScannerTest : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30;

    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        ui::Screen::mainScreen().configure({320, 480}, 1);
        ui::Image::clearCache();
        fnd::Bundle::main().reload();
        net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
        // A failed ASSERT here makes gtest skip the test body but still run TearDown, which copes
        // with a window not yet made.
        ASSERT_TRUE(service.start());
        service.setVerdict("danger.test", svc::UrlSafetyService::Verdict::Dangerous);
        service.setVerdict("broken.test", svc::UrlSafetyService::Verdict::Broken);
        ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, service.baseURL());
        dev::SystemSound::clearLog();
        YKDataService::isFreshUser();  // the first use is over unless a test says otherwise
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so without these resets owner would go before
        // the scanner that was given its address.
        driver.reset();
        ui::PopupView::dismissAllSilently();
        ui::MenuController::sharedMenuController().reset();
        nav.reset();
        scanner.reset();
        window.reset();
        dev::Camera::removeAllDevices();
        net::Reachability::setTestStatus(std::nullopt);
        ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, "");
        ui::Application::sharedApplication().unregisterURLScheme("prefs");
        // A test may have changed the size, as the result card test does with a height of 568.
        ui::Screen::mainScreen().configure({320, 480}, 2);
    }

    // The back camera sees the fixture picture `name` from now on; "" for nothing at all.
    static void camera(const std::string& name) {
        // An empty name still leaves a back camera in place, only without pictures. "hello" gives
        // the one picture scanner/hello.png.
        dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back,
                                    name.empty() ? std::vector<std::string>{} : std::vector<std::string>{fixturePath("scanner/" + name + ".png")});
    }
    // The scanner in a plain navigation controller, as the home panel shows it.
    void open() {
        scanner = std::make_shared<ZDBarcodeViewController>();
        // Set before the controller goes on screen, so that calls made while it appears are
        // recorded too.
        scanner->setDelegate(&owner);
        nav = std::make_shared<ui::NavigationController>(scanner);
        ui::setRootViewController(*window, nav);
        driver.wait(0);
    }
    void openBefore(const std::string& picture) {
        camera(picture);
        open();
    }
    static void wait(double seconds) { fnd::Clock::advance(seconds); }

    // Needs a card to exist; the two helpers below test the pointer first.
    YKResultView& card() const { return *scanner->resultView(); }
    std::string cardTitle() const { return scanner->resultView() ? card().titleLabel().text() : std::string(); }
    // The match is exact: a card still moving, or grown beyond 300 for a long text, does not
    // count.
    bool cardShown() const { return scanner->resultView() && card().frame() == ui::Rect(0, 44, 320, 300); }
    bool toolbarShown() const {
        // In a view 480 high the bar's top is at 418.
        return scanner->toolbarView() && scanner->toolbarView()->frame() == ui::Rect(0, scanner->view()->bounds().height() - 62, 320, 62);
    }

    svc::UrlSafetyService service{fnd::Bundle::main().settingString("UrlSafetyMarker"),
                                  fnd::Bundle::main().settingString("UrlSafetyLetterMap")};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ZDBarcodeViewController> scanner;
    std::shared_ptr<ui::NavigationController> nav;
    ScannerOwner owner;
    ui::Driver driver;
};
