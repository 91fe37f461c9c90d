#pragma once
// The in-app browser for a web address the URL safety service judged safe: the page under the
// scanner's title bar, back, forward, reload or stop, and handing the page to the system browser.
// A banner that says the site is safe slides in while the page loads.
#include <memory>
#include <string>

#include "Net/URL.h"
#include "Scanner/YKWebBrowseTips.h"
#include "UI/ActionSheet.h"
#include "UI/ViewController.h"
#include "UI/WebView.h"

namespace ui {
class ActivityIndicatorView;
class AlertView;
class BarButtonItem;
class Toolbar;
}  // namespace ui
class YKNavigationBar;

class YKBrowserViewController : public ui::ViewController,
                                public ui::WebViewDelegate,
                                public ui::ActionSheetDelegate,
                                public YKWebBrowseTipsDelegate {
public:
    explicit YKBrowserViewController(net::URL url);
    ~YKBrowserViewController() override;
    std::string className() const override { return "YKBrowserViewController"; }

    // The address shown: the scanned one, then that of the page last finished.
    const std::string& url() const { return url_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;

    void updateToolbar();
    void backButtonClick();
    void backButtonPressed();
    void forwardButtonPressed();
    void stopReloadButtonPressed();
    void actionButtonPressed();
    // Nothing calls it.
    void cancelWeb();

    // WebViewDelegate
    std::optional<bool> shouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                                   ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const net::Error& error) override;
    // ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    // YKWebBrowseTipsDelegate
    void closeYKWebBrowseTips(YKWebBrowseTips* tips) override;

    ui::WebView& webView() const { return *webView_; }
    ui::Toolbar& toolbar() const { return *toolbar_; }
    YKNavigationBar& navView() const { return *navView_; }
    YKWebBrowseTips* ykWebBrowseTips() const { return ykWebBrowseTips_.get(); }
    ui::ActivityIndicatorView& activityIndicator() const { return *activityIndicator_; }
    ui::BarButtonItem& backButton() const { return *backButton_; }
    ui::BarButtonItem& forwardButton() const { return *forwardButton_; }

private:
    // The alert that says the site cannot be reached now.
    void tellSiteUnavailable();
    ui::Rect bannerShownFrame() const;
    ui::Rect bannerParkedFrame() const;

    std::shared_ptr<ui::WebView> webView_;
    std::string url_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<ui::BarButtonItem> forwardButton_, backButton_, stopButton_, reloadButton_, actionButton_;
    std::shared_ptr<YKWebBrowseTips> ykWebBrowseTips_;
    std::shared_ptr<YKNavigationBar> navView_;
    std::shared_ptr<ui::Toolbar> toolbar_;
    std::shared_ptr<ui::ActionSheet> sheet_;
    std::shared_ptr<ui::AlertView> alert_;
};
