/*
 * Runs a web view between a title bar and a toolbar of the screen's own, with the navigation
 * controller's bar hidden. The web view's delegate calls drive the state: a start turns the
 * activity indicator on, a finish or failure turns it off and refreshes the toolbar. The indicator
 * thus doubles as the loading flag that chooses between stop and reload. url_ follows the last
 * finished page, and both reload and the system browser use it. loadView creates the views that
 * the other methods rely on, so it has to run before them.
 */
#include "Scanner/YKBrowserViewController.h"

#include "Foundation/DispatchQueue.h"
#include "Foundation/Text.h"
#include "Net/URLRequest.h"
#include "Scanner/YKNavigationBar.h"
#include "Scanner/YKPathUtil.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "UI/Toolbar.h"

namespace {
constexpr double kBannerHeight = 66;
// The scheme of iOS links that install an app; shouldStartLoadWithRequest keeps such addresses out
// of the web view.
constexpr const char* kInstallScheme = "itms-services://";
}  // namespace

// The bottom bar flag is read when the controller is pushed, so it is set here and not in
// loadView.
YKBrowserViewController::YKBrowserViewController(net::URL url) : url_(url.webAddress()) { hidesBottomBarWhenPushed = true; }

// The web view, banner and sheet may be held elsewhere and outlive this object, so their pointers
// back to it are cleared. The null checks cover a controller destroyed before its views were made.
YKBrowserViewController::~YKBrowserViewController() {
    if (webView_) webView_->setDelegate(nullptr);
    if (ykWebBrowseTips_) ykWebBrowseTips_->setDelegate(nullptr);
    if (sheet_) sheet_->setDelegate(nullptr);
    if (alert_) alert_->dismissUnheard();
}

ui::Rect YKBrowserViewController::bannerShownFrame() const {
    return {0, 44, ui::Screen::mainScreen().bounds().width(), kBannerHeight};
}

// A y of minus its own height puts the banner's lower edge at 0, just out of sight above the
// screen.
ui::Rect YKBrowserViewController::bannerParkedFrame() const {
    return {0, -kBannerHeight, ui::Screen::mainScreen().bounds().width(), kBannerHeight};
}

void YKBrowserViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().applicationFrame());
    root->setBackgroundColor(ui::Color::whiteColor());
    const ui::Rect b = root->bounds();

    navView_ = std::make_shared<YKNavigationBar>(ui::Rect(0, 0, 320, 44));
    navView_->showLogo(false);
    navView_->leftBtn().addTarget(this, [this] { backButtonClick(); }, ui::ControlEventTouchUpInside);

    // The page gets what the two 44-point bars leave: 372 points of a view 460 high.
    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, 44, b.width(), b.height() - 88));
    webView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    webView_->dataDetectorTypes = ui::DataDetectorNone;
    webView_->scalesPageToFit = true;
    webView_->setDelegate(this);

    activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
    activityIndicator_->setFrame({b.width() - 40, 12, 20, 20});
    navView_->addSubview(activityIndicator_);

    toolbar_ = std::make_shared<ui::Toolbar>(ui::Rect(0, b.height() - 44, b.width(), 44));
    toolbar_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    backButton_ = ui::BarButtonItem::withImage(ui::Image::imageNamed("Barcode.bundle/yk_left.png"), ui::BarButtonItemStyle::Plain,
                                               [this](ui::BarButtonItem&) { backButtonPressed(); });
    forwardButton_ = ui::BarButtonItem::withImage(ui::Image::imageNamed("Barcode.bundle/yk_right.png"), ui::BarButtonItemStyle::Plain,
                                                  [this](ui::BarButtonItem&) { forwardButtonPressed(); });
    // Reload and stop share one handler, which picks its action by the indicator; the toolbar
    // holds just one of the two at a time.
    reloadButton_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Refresh,
                                                      [this](ui::BarButtonItem&) { stopReloadButtonPressed(); });
    stopButton_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Stop,
                                                    [this](ui::BarButtonItem&) { stopReloadButtonPressed(); });
    actionButton_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Action,
                                                      [this](ui::BarButtonItem&) { actionButtonPressed(); });

    // The title bar goes in last and so lies over the page, which lets the banner slide out from
    // behind it.
    root->addSubview(webView_);
    root->addSubview(toolbar_);
    root->addSubview(navView_);
    setView(root);
}

void YKBrowserViewController::viewDidLoad() {
    navView_->setTitle(YKText("Loading"));
    webView_->loadRequest(net::URLRequest(url_));
    // The toolbar has no items until this first call, which also sets whether back and forward are
    // enabled.
    updateToolbar();

    ykWebBrowseTips_ = std::make_shared<YKWebBrowseTips>(bannerParkedFrame());
    ykWebBrowseTips_->setDelegate(this);
    view()->insertSubviewBelow(ykWebBrowseTips_, navView_.get());
    // The banner comes in after 2 seconds and goes again 8 seconds after the screen loaded; the
    // screen stays until both have run.
    auto self = std::static_pointer_cast<YKBrowserViewController>(shared_from_this());
    fnd::DispatchQueue::main()->after(2, [self] {
        if (!self->ykWebBrowseTips_) return;
        auto banner = self->ykWebBrowseTips_;
        const ui::Rect shown = self->bannerShownFrame();
        // The closure borrows the local variables by reference, which relies on animate running it
        // before returning.
        ui::View::animate(1, [&] { banner->setFrame(shown); });
    });
    fnd::DispatchQueue::main()->after(8, [self] {
        if (!self->ykWebBrowseTips_) return;
        auto banner = self->ykWebBrowseTips_;
        const ui::Rect parked = self->bannerParkedFrame();
        ui::View::animate(1, [&] { banner->setFrame(parked); });
    });
}

void YKBrowserViewController::viewWillAppear(bool) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void YKBrowserViewController::viewDidUnload() { navigationItem().setRightBarButtonItem(nullptr); }

// Reads the indicator, so callers start or stop it first; in the other order the wrong one of stop
// and reload would stay on the bar.
void YKBrowserViewController::updateToolbar() {
    forwardButton_->setEnabled(webView_->canGoForward());
    backButton_->setEnabled(webView_->canGoBack());
    auto flexible = [] { return ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace); };
    toolbar_->setItems({backButton_, flexible(), forwardButton_, flexible(),
                        activityIndicator_->isAnimating() ? stopButton_ : reloadButton_, flexible(), actionButton_},
                       true);
    // The title is asked of the page itself; an empty answer leaves the earlier text, such as the
    // loading message, in place.
    const std::string title = webView_->stringByEvaluatingJavaScriptFromString("document.title");
    if (!title.empty()) navView_->setTitle(title);
    // The navigation bar is hidden here but still holds the app's style, which the toolbar copies
    // to match.
    if (auto* nav = navigationController()) {
        ui::NavigationBar& bar = nav->navigationBar();
        toolbar_->barStyle = bar.barStyle;
        toolbar_->tintColor = bar.tintColor;
        toolbar_->backgroundImage = bar.backgroundImage;
        toolbar_->setNeedsDisplay();
    }
}

void YKBrowserViewController::backButtonClick() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YKBrowserViewController::backButtonPressed() {
    if (webView_->canGoBack()) webView_->goBack();
}

void YKBrowserViewController::forwardButtonPressed() {
    if (webView_->canGoForward()) webView_->goForward();
}

void YKBrowserViewController::stopReloadButtonPressed() {
    if (activityIndicator_->isAnimating()) {
        webView_->stopLoading();
        activityIndicator_->stopAnimating();
    } else {
        // A new request for the last finished page or, before any has finished, for the address
        // the screen was opened with.
        webView_->loadRequest(net::URLRequest(url_));
    }
    updateToolbar();
}

void YKBrowserViewController::actionButtonPressed() {
    // An earlier sheet is cut off before it is replaced, so a late tap on it no longer reaches
    // this object.
    if (sheet_) sheet_->setDelegate(nullptr);
    sheet_ = std::make_shared<ui::ActionSheet>("", this, YKText("Cancel"), "", std::vector<std::string>{YKText("Open in Safari")});
    sheet_->showInView(view().get());
}

void YKBrowserViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // The choice is known by its title, not its index, so the text key here must stay the same as
    // the one in actionButtonPressed.
    if (buttonIndex != sheet.cancelButtonIndex() && sheet.buttonTitleAtIndex(buttonIndex) == YKText("Open in Safari"))
        ui::Application::sharedApplication().openURL(url_);
}

void YKBrowserViewController::cancelWeb() {
    if (!webView_->isLoading()) return;
    tellSiteUnavailable();
    activityIndicator_->stopAnimating();
    updateToolbar();
}

void YKBrowserViewController::tellSiteUnavailable() {
    // An alert still showing is dismissed first, so repeated failures do not pile up alerts.
    if (alert_) alert_->dismissUnheard();
    alert_ = std::make_shared<ui::AlertView>(YKText("Cannot open page"), YKText("Site unavailable"), nullptr, YKText("OK"));
    alert_->show();
}

std::optional<bool> YKBrowserViewController::shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                                         ui::WebViewNavigationType type) {
    if (!fnd::text::hasPrefix(request.url(), kInstallScheme)) return true;
    // An installation link goes to the system only when the user tapped it: a page that sends
    // itself there on its own (a redirect, a script) installs nothing.
    if (type == ui::WebViewNavigationType::LinkClicked) ui::Application::sharedApplication().openURL(request.url());
    // The web view never loads an installation link, whether or not it was handed to the system.
    return false;
}

void YKBrowserViewController::webViewDidStartLoad(ui::WebView&) { activityIndicator_->startAnimating(); }

void YKBrowserViewController::webViewDidFinishLoad(ui::WebView& webView) {
    // After a redirect or a followed link this differs from the address first asked for, so reload
    // and the system browser get the page actually shown.
    url_ = webView.request().url();
    activityIndicator_->stopAnimating();
    updateToolbar();
}

void YKBrowserViewController::didFailLoadWithError(ui::WebView&, const net::Error& error) {
    // Done before the cancel check below, since a stopped load must also leave the indicator off
    // and the toolbar up to date.
    activityIndicator_->stopAnimating();
    updateToolbar();
    // A page that cannot be had says so, rather than leave "loading" over an empty page; a load
    // the user stopped is no failure.
    if (error.code == net::Error::Cancelled) return;
    // Only a page without a title gets this text; if an earlier page is still showing, its title
    // stays.
    if (webView_->stringByEvaluatingJavaScriptFromString("document.title").empty()) navView_->setTitle(YKText("Cannot open page"));
    tellSiteUnavailable();
}

// ykWebBrowseTips_ stays set, so the 8-second step still runs after a close; a banner already
// removed by then moves unseen.
void YKBrowserViewController::closeYKWebBrowseTips(YKWebBrowseTips*) {
    auto banner = ykWebBrowseTips_;
    if (!banner) return;
    const ui::Rect parked = bannerParkedFrame();
    // The completion runs after this method has returned, so it holds its own shared pointer to
    // the banner.
    ui::View::animate(0.5, [&] { banner->setFrame(parked); }, [banner](bool) { banner->removeFromSuperview(); });
}
