#include "MicroblogShare/MicroblogAuthorizeViewController.h"

#include "Foundation/Bundle.h"
#include "Foundation/Text.h"
#include "MicroblogShare/MicroblogClient.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/Window.h"

MicroblogAuthorizeViewController::MicroblogAuthorizeViewController(MicroblogClient* client) : client_(client) {}

MicroblogAuthorizeViewController::~MicroblogAuthorizeViewController() {
    if (webView_) webView_->setDelegate(nullptr);
}

void MicroblogAuthorizeViewController::loadView() {
    const ui::Rect frame = ui::Screen::mainScreen().applicationFrame();
    auto root = std::make_shared<ui::View>(frame);
    root->setBackgroundColor(ui::Color::whiteColor());
    auto bar = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, 44));
    bar->setImage(ui::Image::imageNamed("navbar_bg.png"));
    bar->setUserInteractionEnabled(true);
    title_ = std::make_shared<ui::Label>(ui::Rect(70, 0, 180, 44));
    title_->setText(fnd::Bundle::main().localizedString("MicroblogAuthorizeTitle"));
    title_->setFont(kit::heitiMedium(17));
    title_->setTextColor(ui::Color::whiteColor());
    title_->setBackgroundColor(ui::Color::clear());
    title_->setTextAlignment(ui::TextAlignment::Center);
    bar->addSubview(title_);
    close_ = std::make_shared<ui::Button>(ui::Rect(255, 7, 60, 29));
    close_->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"));
    close_->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
    close_->setTitle(fnd::Bundle::main().localizedString("MicroblogClose"));
    close_->setTitleColor(ui::Color::whiteColor());
    close_->titleLabel().setFont(kit::heitiMedium(13));
    close_->addTarget(this, [this] {
        if (client_) client_->authorizePageFailed(MicroblogAuthorizeFailure::ClosedByUser);
    }, ui::ControlEventTouchUpInside);
    bar->addSubview(close_);
    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, 44, frame.width(), frame.height() - 44));
    webView_->setDelegate(this);
    root->addSubview(webView_);
    root->addSubview(bar);
    setView(root);
}

void MicroblogAuthorizeViewController::show() {
    if (window_) return;
    window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window_->setWindowLevel(ui::WindowLevelNormal + 1);
    window_->setBackgroundColor(ui::Color::whiteColor());
    ui::setRootViewController(*window_, shared_from_this());
    view()->setFrame(ui::Screen::mainScreen().applicationFrame());
    window_->makeKeyAndVisible();
}

void MicroblogAuthorizeViewController::close() {
    if (webView_) webView_->stopLoading();
    if (!window_) return;
    window_->setHidden(true);
    window_.reset();
}

void MicroblogAuthorizeViewController::viewDidLoad() {
    if (client_) webView_->loadRequest(net::URLRequest(client_->authorizeURL()));
}

std::optional<bool> MicroblogAuthorizeViewController::shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                                                  ui::WebViewNavigationType) {
    // The service sends the browser to our redirect address with the outcome: that page is ours to
    // read, not to load.
    if (!client_ || client_->redirectURI().empty() || !fnd::text::hasPrefix(request.url(), client_->redirectURI())) return true;
    client_->authorizePageFinished(request.url());
    return false;
}

void MicroblogAuthorizeViewController::didFailLoadWithError(ui::WebView&, const net::Error& error) {
    if (error.code == net::Error::Cancelled || !client_) return;
    client_->authorizePageFailed(MicroblogAuthorizeFailure::PageLoadFailed);
}
