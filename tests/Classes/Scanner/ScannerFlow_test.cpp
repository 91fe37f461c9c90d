// The scan flow on the virtual clock: decoded texts, the URL check's verdicts, the alerts, leaving
// and coming back.
#include "Classes/Scanner/ScannerTest.h"
#include "Scanner/YKBrowserViewController.h"
#include "Scanner/YKFreshTipView.h"
#include "Scanner/YKOverlayView.h"
#include "Foundation/DarwinNotificationCenter.h"
#include "UI/AlertView.h"
#include "support/Popups.h"

// A plain text: beep, the owner told, card 1 with "继续扫描", which scans again.
TEST_F(ScannerTest, PlainTextShowsTheTextCardAndContinueScansAgain) {
    openBefore("hello");
    ASSERT_TRUE(scanner->isDecoding());
    wait(kFrame);
    EXPECT_EQ(owner.parsed, std::vector<std::string>{"hello"});
    EXPECT_FALSE(scanner->isDecoding());
    ASSERT_NE(scanner->beepSound(), 0u);
    EXPECT_EQ(dev::SystemSound::played(), std::vector<std::uint32_t>{scanner->beepSound()});
    EXPECT_FALSE(scanner->overlayView().isHighlight());
    wait(0.3);
    EXPECT_TRUE(cardShown());
    EXPECT_TRUE(toolbarShown());
    EXPECT_EQ(cardTitle(), "扫描已完成");
    EXPECT_EQ(card().textContentLabel().text(), "hello");
    EXPECT_EQ(scanner->toolbarView()->toolBarStyle(), 3);
    wait(2);
    EXPECT_EQ(owner.parsed.size(), 1u);  // the code stays in view, but one read is enough
    EXPECT_EQ(service.requestCount(), 0u);

    camera("");
    ASSERT_TRUE(driver.tap("继续扫描")) << driver.lastError();
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(toolbarShown());
    EXPECT_TRUE(scanner->isDecoding());
    EXPECT_TRUE(scanner->overlayView().isHighlight());
    camera("hello");
    wait(kFrame);
    EXPECT_EQ(owner.parsed.size(), 2u);
}

// Web addresses: the checking card for 2 seconds, then the check; what the service says decides.
TEST_F(ScannerTest, VerdictsOtherThanSafeShowTheirCardAndTheButtonScansAgainWithoutANewCheck) {
    struct Case {
        const char* picture;
        const char* title;
        int style;
        const char* button;
    } cases[] = {
        {"http-danger", "危险二维码，包含恶意网站", 3, "继续扫描"},
        {"http-broken", "检测遇到异常", 5, "重新检测"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        service.clearRequests();
        openBefore(c.picture);
        wait(kFrame + 1.9);
        EXPECT_EQ(cardTitle(), "正在检测中...");
        EXPECT_TRUE(card().spinning());
        EXPECT_EQ(service.requestCount(), 0u);
        wait(0.2);
        EXPECT_EQ(service.requestCount(), 1u);
        wait(0.3);
        EXPECT_EQ(cardTitle(), c.title);
        EXPECT_TRUE(cardShown());
        EXPECT_TRUE(toolbarShown());
        EXPECT_EQ(scanner->toolbarView()->toolBarStyle(), c.style);

        camera("");  // the code is no longer in view
        ASSERT_TRUE(driver.tap(c.button)) << driver.lastError();
        wait(3);
        EXPECT_TRUE(scanner->isDecoding());
        EXPECT_TRUE(scanner->overlayView().isHighlight());
        EXPECT_EQ(service.requestCount(), 1u);
    }
}

// A safe address: card 9, card 3 when the service answers, the browser 3 seconds after that.
TEST_F(ScannerTest, SafeAddressOpensInTheBrowserThreeSecondsAfterTheSafeCard) {
    openBefore("https-safe");
    wait(kFrame + 2);  // the check is answered
    ASSERT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(cardTitle(), "正在检测中...");  // the icon turns over first
    EXPECT_FALSE(card().spinning());
    wait(1.05);
    EXPECT_EQ(cardTitle(), "安全网站 Velto安全中心认证");
    EXPECT_EQ(card().subTitleLabel().text(), "您可以访问该网站");
    EXPECT_EQ(card().iconImagView().image(), ui::Image::imageNamed("Barcode.bundle/yk_icon_ok.png"));
    wait(1.8);
    EXPECT_EQ(nav->topViewController(), scanner.get());
    wait(0.2);
    auto* browser = dynamic_cast<YKBrowserViewController*>(nav->topViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->url(), "https://safe.test/a");
    EXPECT_FALSE(cardShown());

    // Back from the browser, the scanner scans again.
    camera("");
    wait(0.5);
    nav->popViewControllerAnimated(false);
    driver.wait(0);
    EXPECT_TRUE(scanner->isDecoding());
    EXPECT_NE(scanner->captureSession(), nullptr);
}

TEST_F(ScannerTest, UpperCaseSchemeIsPlainTextAndIsNotChecked) {
    openBefore("upper-scheme");
    wait(kFrame + 3);
    EXPECT_EQ(cardTitle(), "扫描已完成");
    EXPECT_EQ(card().textContentLabel().text(), "HTTP://SAFE.TEST/");
    EXPECT_EQ(service.requestCount(), 0u);
}

// Without a network a web address is not checked: the network alert; its cancel button scans again.
TEST_F(ScannerTest, WithoutANetworkTheAlertOffersSettingsOrScanningAgain) {
    struct Case {
        bool settingsOpen;
        const char* message;
        const char* press;
        bool scansAgain;
    } cases[] = {
        {false, "您的网络未开启，请到设置->网络中开启", "确定", true},
        {true, "您的网络未开启，转到设置->网络中开启吗？", "取消", true},
        {true, "您的网络未开启，转到设置->网络中开启吗？", "确定", false},
    };
    net::Reachability::setTestStatus(net::Reachability::NotReachable);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.press);
        if (c.settingsOpen) ui::Application::sharedApplication().registerURLScheme("prefs");
        const std::size_t opened = ui::Application::sharedApplication().openedURLs().size();
        openBefore("http-safe");
        wait(kFrame);
        auto alert = popups::alert(c.message);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->tag(), ZDBarcodeViewController::kNetworkAlertTag);
        camera("");
        ASSERT_TRUE(driver.pressAlertButton(c.press));
        EXPECT_EQ(scanner->isDecoding(), c.scansAgain);
        const auto& urls = ui::Application::sharedApplication().openedURLs();
        EXPECT_EQ(urls.size(), opened + (c.scansAgain ? 0 : 1));
        if (!c.scansAgain) {
            EXPECT_EQ(urls.back(), "prefs:root=General&path=Network");
        }
        EXPECT_EQ(service.requestCount(), 0u);
        EXPECT_EQ(owner.dismissals, 0);
    }
}

// No camera: the camera alert, and any of its buttons leaves the scanner.
TEST_F(ScannerTest, WithoutACameraTheAlertClosesTheScanner) {
    dev::Camera::removeAllDevices();
    open();
    auto alert = popups::alert("您的摄像头已被限制使用，请到设置->限制访问中开启");
    ASSERT_TRUE(alert);
    EXPECT_EQ(popups::buttonsOf(*alert), std::vector<std::string>{"确定"});
    EXPECT_TRUE(scanner->overlayView().superview());  // the frame shows all the same
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(owner.dismissals, 1);
    EXPECT_EQ(scanner->captureSession(), nullptr);
    EXPECT_FALSE(scanner->isDecoding());
}

// The back button stops the camera and asks the owner to close the scanner.
TEST_F(ScannerTest, BackButtonStopsTheCameraAndTellsTheOwner) {
    openBefore("hello");
    ASSERT_TRUE(driver.tap("返回")) << driver.lastError();
    EXPECT_EQ(owner.dismissals, 1);
    EXPECT_EQ(scanner->captureSession(), nullptr);
    wait(1);
    EXPECT_TRUE(owner.parsed.empty());
}

// Back in the foreground the camera starts again and codes are read behind the card.
TEST_F(ScannerTest, ForegroundRestartsScanningEvenBehindACard) {
    openBefore("hello");
    wait(kFrame + 0.5);
    ASSERT_EQ(owner.parsed.size(), 1u);
    auto& app = ui::Application::sharedApplication();
    app.becomeActive();
    app.enterBackground();
    EXPECT_EQ(scanner->captureSession(), nullptr);
    app.enterForeground();
    app.becomeActive();
    EXPECT_TRUE(scanner->isDecoding());
    EXPECT_TRUE(cardShown());
    wait(kFrame);
    EXPECT_EQ(owner.parsed.size(), 2u);
}

// Away and back while an address is being checked: the camera comes back, but the one read stays
// the only one, so there is one check and one browser.
TEST_F(ScannerTest, ForegroundWhileCheckingKeepsTheOneReadInFlight) {
    for (double away : {0.5, 2.5}) {  // during the checking card, and between the safe card and the browser
        SCOPED_TRACE(away);
        service.clearRequests();
        openBefore("https-safe");
        wait(kFrame + away);
        ASSERT_EQ(owner.parsed.size(), 1u);
        auto& app = ui::Application::sharedApplication();
        app.becomeActive();
        app.enterBackground();
        app.enterForeground();
        app.becomeActive();
        EXPECT_NE(scanner->captureSession(), nullptr);
        EXPECT_FALSE(scanner->isDecoding());
        wait(6);
        EXPECT_EQ(owner.parsed.size(), 1u);
        EXPECT_EQ(service.requestCount(), 1u);
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        EXPECT_NE(dynamic_cast<YKBrowserViewController*>(nav->topViewController()), nullptr);
        owner.parsed.clear();
    }
}

// The delay tip shows when 5 to 10 seconds pass without a code, and only while scanning.
TEST_F(ScannerTest, DelayTipWhenNothingReadsForAWhile) {
    openBefore("");
    auto& tip = scanner->overlayView().delayTipImageView();
    wait(4.9);
    EXPECT_TRUE(tip.isHidden());
    wait(0.2);
    EXPECT_FALSE(tip.isHidden());
    EXPECT_TRUE(scanner->overlayView().detectingTips().isHidden());
    // A code read hides it, and the next tick leaves it hidden.
    camera("hello");
    wait(kFrame);
    EXPECT_TRUE(tip.isHidden());
    wait(5);
    EXPECT_TRUE(tip.isHidden());
}

// First use: the tip joins the window 3 seconds after the screen loads and the tip timer starts
// when it closes; a scanner that was left before then shows no tip.
TEST_F(ScannerTest, FirstUseTipShowsAfterThreeSecondsUnlessTheScannerWasLeft) {
    auto tipInWindow = [&] {
        for (auto& v : window->subviews())
            if (dynamic_cast<YKFreshTipView*>(v.get())) return true;
        return false;
    };
    std::filesystem::remove_all(fnd::Sandbox::library() + "/Zovizezez");
    openBefore("");
    wait(2.9);
    EXPECT_FALSE(tipInWindow());
    wait(0.2);
    ASSERT_TRUE(tipInWindow());
    wait(5.5);  // no tip timer yet: the delay tip stays away
    EXPECT_TRUE(scanner->overlayView().delayTipImageView().isHidden());
    wait(0.5);  // the tip closes itself
    EXPECT_FALSE(tipInWindow());
    wait(5.1);
    EXPECT_FALSE(scanner->overlayView().delayTipImageView().isHidden());

    std::filesystem::remove_all(fnd::Sandbox::library() + "/Zovizezez");
    openBefore("");
    ASSERT_TRUE(driver.tap("返回"));
    wait(4);  // the owner still holds the scanner it was told to close
    EXPECT_FALSE(tipInWindow());
    // Nothing pending keeps a scanner that was let go.
    std::weak_ptr<ZDBarcodeViewController> left = scanner;
    ui::setRootViewController(*window, std::make_shared<ui::ViewController>());
    nav.reset();
    scanner.reset();
    EXPECT_TRUE(left.expired());
}

// The network-restore path, which nothing in the app starts: its card and buttons, the word to the
// maker's other app, and the check once the network is back.
TEST_F(ScannerTest, NetworkRestorePathAsksTheOtherAppAndChecksAgain) {
    openBefore("http-safe");
    net::Reachability::setTestStatus(net::Reachability::NotReachable);
    wait(kFrame);
    ui::PopupView::dismissAllSilently();  // the network alert, the way the app goes now
    scanner->detectNetConnection();
    wait(0.3);
    EXPECT_EQ(cardTitle(), "网络连接失败");
    EXPECT_EQ(card().textContentLabel().text(), "");  // the connection card keeps the content it had
    EXPECT_EQ(scanner->toolbarView()->toolBarStyle(), 4);
    fnd::DarwinNotificationCenter::clearPosted();
    net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
    ASSERT_TRUE(driver.tap("重新开启网络")) << driver.lastError();
    EXPECT_EQ(fnd::DarwinNotificationCenter::posted(), std::vector<std::string>{"Dustral_Notification_Barcode_EnableNetWork"});
    EXPECT_FALSE(cardShown());
    wait(1.5);
    EXPECT_EQ(cardTitle(), "正在检测中...");
    EXPECT_TRUE(cardShown());
    wait(2);
    EXPECT_EQ(service.requestCount(), 1u);
}

// The check judges the host the browser will contact, and the browser opens only the address that
// was judged; what the URL parser refuses is plain text, never checked or opened.
TEST_F(ScannerTest, CheckJudgesTheHostTheBrowserContacts) {
    enum Outcome { Dangerous, Safe, Text };
    struct Case {
        const char* scanned;
        Outcome outcome;
        const char* judged;  // the normalised address the service received
        const char* opened;  // the browser's address
    } cases[] = {
        {"http://safe.test@danger.test/", Dangerous, "http://danger.test/", ""},
        {"http://danger.test:80/", Dangerous, "http://danger.test/", ""},
        {"http://danger.test#@safe.test/", Dangerous, "http://danger.test/", ""},
        {"http://danger%2etest/", Dangerous, "http://danger.test/", ""},
        {"https://user:pass@danger.test/", Dangerous, "https://danger.test/", ""},
        {"http://a@b@danger.test:8080/x?q=@safe.test", Dangerous, "http://danger.test/x?q=@safe.test", ""},
        {"http://x.DANGER.test./", Dangerous, "http://x.danger.test/", ""},
        {"http://%E4%BE%8B%E5%AD%90.test/", Dangerous, "http://xn--fsqu00a.test/", ""},
        {"http://danger.test%2F@safe.test/p#f", Safe, "http://safe.test/p", "http://safe.test/p#f"},
        {"https://me@safe.test:8443/a?b=1", Safe, "https://safe.test/a?b=1", "https://safe.test:8443/a?b=1"},
        {"http:///danger.test/", Text, "", ""},
        {"http://danger%00.test/", Text, "", ""},
        {"http://safe.test:99999@danger.test:99999/", Text, "", ""},
    };
    service.setVerdict("xn--fsqu00a.test", svc::UrlSafetyService::Verdict::Dangerous);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scanned);
        const std::size_t before = service.checks().size();
        openBefore("");
        scanner->presentResultForString(c.scanned);
        wait(6);
        const auto checks = service.checks();
        auto* browser = dynamic_cast<YKBrowserViewController*>(nav->topViewController());
        if (c.outcome == Text) {
            EXPECT_EQ(checks.size(), before);
            EXPECT_EQ(cardTitle(), "扫描已完成");
            EXPECT_EQ(card().textContentLabel().text(), c.scanned);
            EXPECT_EQ(browser, nullptr);
            continue;
        }
        ASSERT_EQ(checks.size(), before + 1);
        EXPECT_EQ(checks.back().address, c.judged);
        if (c.outcome == Dangerous) {
            EXPECT_EQ(cardTitle(), "危险二维码，包含恶意网站");
            EXPECT_EQ(browser, nullptr);
        } else {
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->url(), c.opened);
        }
    }
}
