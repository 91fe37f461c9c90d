/*
 * Puts notes into plain text and hands them to an SMS composer, a mail composer or the pasteboard
 * for the screen it serves. A composer is kept as a member with this object as its delegate, so
 * its finish callback arrives here, reports the result and closes it through screen_. Those
 * delegate links have to be cut before this object goes, and the screen must outlive it.
 */
#include "ZadiviDav/Controllers/NoteSharing.h"

#include "Foundation/Bundle.h"
#include "UI/Application.h"
#include "UI/Pasteboard.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Controllers/VaultMedia.h"
#include "ZadiviDav/Controllers/VaultScreens.h"

namespace {
using namespace vaultscreens;
}  // namespace

std::optional<std::string> notesharing::editorMessage(const std::string& title, const std::string& content) {
    // "Milk" with "two litres" gives "Milk two litres". A title alone keeps the space after it,
    // "Milk ", and two empty fields give no message at all.
    if (!title.empty() && !content.empty()) return title + " " + content;
    if (!title.empty()) return title + " ";
    if (!content.empty()) return content;
    return std::nullopt;
}

std::string notesharing::listMessage(const std::vector<std::pair<std::string, std::string>>& notes) {
    std::string out;
    for (const auto& [title, content] : notes) {
        std::string one = title;
        // The space is added only between two non-empty parts. The notes ("A", "b"), ("", "") and
        // ("", "c") give the lines "A b" and "c", each ended by a newline; the empty note leaves
        // no blank line.
        if (!content.empty()) one += (one.empty() ? "" : " ") + content;
        if (!one.empty()) out += one + "\n";
    }
    return out;
}

NoteSharing::~NoteSharing() {
    // The composers are shared with whatever presents them and may live longer than this object,
    // so they must not keep a pointer to it.
    if (mailVc_) mailVc_->setMailComposeDelegate(nullptr);
    if (msgVc_) msgVc_->setMessageComposeDelegate(nullptr);
}

void NoteSharing::sendBySms(const std::string& body) {
    // The ability to send is checked before a composer is made; without it the user gets an alert
    // and nothing is presented.
    if (!ui::MessageComposeViewController::canSendText()) {
        screen_.showAlertViewWithMessage(text("Your machine can not send SMS currently."), text("SMS share fail"), nullptr,
                                         text("OK"), std::nullopt, 0);
        return;
    }
    msgVc_ = std::make_shared<ui::MessageComposeViewController>();
    msgVc_->setMessageComposeDelegate(this);
    msgVc_->setBody(body);
    screen_.presentViewController(msgVc_, true);
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void NoteSharing::sendByMail(const std::string& subject, const std::string& body) {
    if (!ui::MailComposeViewController::canSendMail()) {
        screen_.showAlertViewWithMessage(text("You do not have config your Email"), text("Email share fail"), nullptr,
                                         text("Cancel"), text("I know it"), 0);
        return;
    }
    mailVc_ = std::make_shared<ui::MailComposeViewController>();
    mailVc_->setMailComposeDelegate(this);
    mailVc_->setSubject(subject);
    // The false marks the body as plain text, so characters such as < in a note are not read as
    // HTML.
    mailVc_->setMessageBody(body, false);
    screen_.presentViewController(mailVc_, true);
}

void NoteSharing::copyToPasteboard(const std::string& message) {
    ui::Pasteboard::generalPasteboard().setString(message);
    screen_.showAlertViewWithMessage(text("Copy to pasteboard successfully."), text("Copy Done"), nullptr, text("OK"),
                                     std::nullopt, 0);
}

void NoteSharing::dismissComposers() {
    // The delegates are cut before the dismissal, so a composer closed this way reports no result
    // and causes no second dismissal.
    if (mailVc_) mailVc_->setMailComposeDelegate(nullptr);
    if (msgVc_) msgVc_->setMessageComposeDelegate(nullptr);
    if (screen_.presentedViewController()) screen_.dismissViewControllerAnimated(false);
    mailVc_.reset();
    msgVc_.reset();
}

void NoteSharing::mailComposeControllerDidFinish(ui::MailComposeViewController&, ui::MailComposeResult result,
                                                 const std::string&) {
    // Some results may have no text; the composer then closes without an alert.
    if (auto title = vaultmedia::mailResultText(result))
        screen_.showAlertViewWithMessage("", *title, nullptr, text("OK"), std::nullopt, 0);
    screen_.dismissViewControllerAnimated(true);
}

void NoteSharing::messageComposeViewControllerDidFinish(ui::MessageComposeViewController&, ui::MessageComposeResult result) {
    if (auto title = vaultmedia::messageResultText(result))
        screen_.showAlertViewWithMessage("", *title, nullptr, text("OK"), std::nullopt, 0);
    // The composer does not close itself; its delegate has to dismiss it, whatever the result.
    screen_.dismissViewControllerAnimated(true);
}
