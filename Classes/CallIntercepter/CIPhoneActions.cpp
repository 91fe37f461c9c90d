#include "CallIntercepter/CIPhoneActions.h"

#include "CallIntercepter/CIScreenHost.h"
#include "Net/URLRequest.h"
#include "UI/Application.h"
#include "UI/ViewController.h"
#include "UI/WebView.h"

CIPhoneActions::CIPhoneActions() = default;

CIPhoneActions::~CIPhoneActions() {
    // A composer still on screen must not call back into a gone owner.
    if (auto c = composer_.lock(); c && c->messageComposeDelegate() == this) c->setMessageComposeDelegate(nullptr);
}

void CIPhoneActions::doTel(const std::string& number) {
    if (!phoneCallWebView_) phoneCallWebView_ = std::make_shared<ui::WebView>(ui::Rect());
    phoneCallWebView_->loadRequest(net::URLRequest("tel://" + number));
}

void CIPhoneActions::doSms(ui::ViewController& presenter, const std::string& number) {
    if (!ui::MessageComposeViewController::canSendText()) return;
    auto composer = std::make_shared<ui::MessageComposeViewController>();
    composer->setRecipients({number});
    composer->setMessageComposeDelegate(this);
    composer_ = composer;
    presenter.presentViewController(composer, true);
    CIScreenHost::hideLogoWindow();
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void CIPhoneActions::messageComposeViewControllerDidFinish(ui::MessageComposeViewController& composer,
                                                           ui::MessageComposeResult) {
    composer.dismissViewControllerAnimated(true);
}
