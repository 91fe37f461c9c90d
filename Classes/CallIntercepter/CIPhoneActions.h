#pragma once
// Calling and texting a number from the list and history screens: a call goes through a hidden
// web view, so that the system asks before it dials; a text opens the message composer.
#include <memory>
#include <string>

#include "UI/MessageComposeViewController.h"

namespace ui {
class ViewController;
class WebView;
}  // namespace ui

class CIPhoneActions : public ui::MessageComposeViewControllerDelegate {
public:
    CIPhoneActions();
    ~CIPhoneActions() override;
    CIPhoneActions(const CIPhoneActions&) = delete;
    CIPhoneActions& operator=(const CIPhoneActions&) = delete;

    // Loads "tel://NUMBER" into the hidden web view (made on first use, never shown).
    void doTel(const std::string& number);
    // Only when the device can send texts: the composer with the number as its one recipient,
    // presented by `presenter`; the logo window steps aside and the status bar turns black.
    void doSms(ui::ViewController& presenter, const std::string& number);

    void messageComposeViewControllerDidFinish(ui::MessageComposeViewController& composer,
                                               ui::MessageComposeResult result) override;

private:
    std::shared_ptr<ui::WebView> phoneCallWebView_;
    std::weak_ptr<ui::MessageComposeViewController> composer_;
};
