// The in-app browser over pages of a loopback server: the address it keeps, the tool bar, the
// system browser, installation links and the safe-site banner.
#include "Classes/Scanner/ScannerTest.h"
#include "Foundation/RunLoop.h"
#include "Kit/LoopbackService.h"
#include "Scanner/YKBrowserViewController.h"
#include "Scanner/YKNavigationBar.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/BarButtonItem.h"
#include "UI/Toolbar.h"
#include "support/Popups.h"

namespace {

class BrowserTest : public ScannerTest {
protected:
    void SetUp() override {
        ScannerTest::SetUp();
        pages.on("GET", "/a", [](const svc::RecordedRequest&) {
            return html("<html><head><title>Page A</title></head><body><a href='/b'>to b</a></body></html>");
        });
        pages.on("GET", "/b", [](const svc::RecordedRequest&) { return html("<html><head><title>Page B</title></head><body>B</body></html>"); });
        ASSERT_TRUE(pages.start());
    }
    static svc::Reply html(std::string body) {
        svc::Reply r = svc::Reply::text(std::move(body));
        r.contentType = "text/html; charset=utf-8";
        return r;
    }
    void openBrowser(const std::string& path) {
        browser = std::make_shared<YKBrowserViewController>(*net::URL::withString(pages.baseURL() + path));
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        ui::setRootViewController(*window, nav);
        nav->pushViewController(browser, false);
        driver.wait(0);
        ASSERT_TRUE(loaded());
    }
    bool loaded() {
        return fnd::RunLoop::main().runUntil([&] { return !browser->webView().isLoading(); }, 10);
    }
    // The tool bar's items other than spaces, by what they are.
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (auto& item : browser->toolbar().items()) {
            if (item->isSpace()) continue;
            out.push_back(item->isSystemItem() ? ui::BarButtonItem::systemItemName(item->systemItem()) : "image");
        }
        return out;
    }
    svc::LoopbackService pages;
    std::shared_ptr<YKBrowserViewController> browser;
};

}  // namespace

// Reload and the system browser use the page last finished, not the scanned address.
TEST_F(BrowserTest, ReloadAndSafariUseThePageLastFinished) {
    openBrowser("/a");
    EXPECT_EQ(browser->url(), pages.baseURL() + "/a");
    EXPECT_EQ(browser->navView().titleLabel().text(), "Page A");
    EXPECT_FALSE(browser->backButton().isEnabled());
    EXPECT_EQ(items(), (std::vector<std::string>{"image", "image", "Refresh", "Action"}));
    browser->backButtonPressed();  // disabled: nothing happens
    EXPECT_EQ(pages.requestCount(), 1u);

    browser->webView().clickLink("/b");
    ASSERT_TRUE(loaded());
    EXPECT_EQ(browser->url(), pages.baseURL() + "/b");
    EXPECT_TRUE(browser->backButton().isEnabled());

    browser->stopReloadButtonPressed();
    EXPECT_EQ(items(), (std::vector<std::string>{"image", "image", "Stop", "Action"}));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(pages.lastRequest()->path, "/b");

    browser->actionButtonPressed();
    auto sheet = popups::sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(popups::buttonsOf(*sheet), (std::vector<std::string>{"在Safari中打开", "取消"}));
    ASSERT_TRUE(driver.pressAlertButton("在Safari中打开"));
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), pages.baseURL() + "/b");

    ASSERT_TRUE(driver.tap("返回")) << driver.lastError();
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front().get());
}

// An installation link goes to the system only when the user taps it; the page stays.
TEST_F(BrowserTest, OnlyATappedInstallationLinkGoesToTheSystem) {
    openBrowser("/a");
    const std::string install = "itms-services://?action=download-manifest&url=https://x.test/app.plist";
    auto& app = ui::Application::sharedApplication();
    const std::size_t before = app.openedURLs().size();
    browser->webView().loadRequest(net::URLRequest(install));  // the page sends itself there
    EXPECT_EQ(app.openedURLs().size(), before);
    browser->webView().clickLink(install);
    ASSERT_EQ(app.openedURLs().size(), before + 1);
    EXPECT_EQ(app.openedURLs().back(), install);
    EXPECT_FALSE(browser->webView().isLoading());
    EXPECT_EQ(browser->url(), pages.baseURL() + "/a");
}

// The banner comes in under the title bar 2 seconds on and leaves 8 seconds after the screen loaded;
// closed before it came, it is gone for good.
TEST_F(BrowserTest, SafeSiteBannerComesAndGoes) {
    openBrowser("/a");
    auto* banner = browser->ykWebBrowseTips();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->frame(), ui::Rect(0, -66, 320, 66));
    wait(2);
    EXPECT_EQ(banner->frame(), ui::Rect(0, 44, 320, 66));
    EXPECT_TRUE(driver.expect("可以放心访问该网站"));
    wait(6);
    EXPECT_EQ(banner->frame(), ui::Rect(0, -66, 320, 66));

    openBrowser("/a");
    banner = browser->ykWebBrowseTips();
    banner->closeTipsView();
    wait(0.5);
    EXPECT_EQ(banner->superview(), nullptr);
    wait(3);
    EXPECT_FALSE(driver.expect("可以放心访问该网站"));
}

// A site that cannot be reached says so and stops the spinner; a page shown before keeps its title.
TEST_F(BrowserTest, AnUnreachableSiteSaysSoAndStopsTheSpinner) {
    const std::string unreachable = "http://127.0.0.1:1/";  // nothing listens there: the connection is refused
    browser = std::make_shared<YKBrowserViewController>(*net::URL::withString(unreachable));
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*window, nav);
    nav->pushViewController(browser, false);
    driver.wait(0);
    ASSERT_TRUE(loaded());
    driver.wait(1);
    EXPECT_FALSE(browser->activityIndicator().isAnimating());
    EXPECT_EQ(items(), (std::vector<std::string>{"image", "image", "Refresh", "Action"}));
    EXPECT_EQ(browser->navView().titleLabel().text(), "无法打开网页！");
    ASSERT_TRUE(popups::alert("该网站暂时无法访问，请稍后重试。"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));

    // From a page that loaded, a link that fails leaves the page and its title.
    openBrowser("/a");
    browser->webView().clickLink(unreachable);
    ASSERT_TRUE(loaded());
    driver.wait(1);
    EXPECT_EQ(browser->navView().titleLabel().text(), "Page A");
    EXPECT_TRUE(popups::alert("该网站暂时无法访问，请稍后重试。"));
}
