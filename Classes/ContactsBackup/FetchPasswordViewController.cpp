/*
 * Shows a two-row form, a phone number field and a button, and sends the reset request for the
 * number typed there. viewDidLoad fills cells_ before it makes the table that displays them. The
 * button runs resetPassword, which checks the number, raises the overlay and makes the blocking
 * request in the background; the reply handler then shows a toast and takes the overlay down. A
 * number given through setPhonenumber reaches the field only when the view loads, so it has to be
 * set before that.
 */
#include "ContactsBackup/FetchPasswordViewController.h"

#include "AppShell/FormatterCheck.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/ContactsCustomTableViewCell.h"
#include "ContactsBackup/HTTP.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Label.h"

namespace {
constexpr double kFetchOverlaySeconds = 1;
}  // namespace

FetchPasswordViewController::FetchPasswordViewController() : BackupFormViewController(0, {11, 0}) {}
FetchPasswordViewController::~FetchPasswordViewController() = default;

// Usable only once viewDidLoad has made phoneRow_; before that there is no row to take the field
// from.
ui::TextField& FetchPasswordViewController::phoneNumber() const { return phoneRow_->textField(); }

void FetchPasswordViewController::viewDidLoad() {
    BackupFormViewController::viewDidLoad();
    phoneRow_ = std::make_shared<ContactsCustomTableViewCell>(ui::Rect(0, 0, 280, 45), false);
    phoneNumber().setFrame(ui::Rect(10, 0, 270, 45));
    phoneNumber().setPlaceholder(olderText("Please enter a phone number you register"));
    phoneNumber().setText(phoneTxt_);
    phoneNumber().setKeyboardType(ui::KeyboardType::PhonePad);
    phoneNumber().setDelegate(this);
    cells_[0] = backupolder::makeFormCell(0, phoneRow_);

    auto button = backupolder::makeActionButton(ui::Rect(0, -3, 280, 48), olderText("ResetPassword"));
    button->addTarget(this, [this] { resetPassword(); }, ui::ControlEventTouchUpInside);
    cells_[1] = backupolder::makeFormCell(1, button);
    cells_[1]->setBackgroundView(nullptr);

    // Made after both cells, because the table is given this object and gets its rows from cells_.
    form_ = backupolder::makeFormTable(ui::Rect(20, 32, 280, 90), this);
    view()->addSubview(form_);

    auto tips = std::make_shared<ui::Label>(ui::Rect(20, 120, 280, 70));
    tips->setTextAlignment(ui::TextAlignment::Center);
    tips->setTextColor(ui::Color::rgb255(31, 31, 31));
    tips->setShadowColor(ui::Color::whiteColor());
    tips->setShadowOffset({0, 1});
    tips->setNumberOfLines(0);
    tips->setBackgroundColor(ui::Color::clear());
    tips->setText(olderText("Fetch Password Tips"));
    view()->addSubview(tips);
}

void FetchPasswordViewController::viewWillAppear(bool animated) {
    BackupFormViewController::viewWillAppear(animated);
    showTitleAlone(olderText("Bringing back password"));
}

void FetchPasswordViewController::viewDidAppear(bool animated) {
    BackupFormViewController::viewDidAppear(animated);
    phoneNumber().becomeFirstResponder();
}

std::shared_ptr<ui::TableViewCell> FetchPasswordViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                     ui::IndexPath indexPath) {
    // The two cells are built once and handed out again each time, so the typed number stays in
    // its field when the table reloads.
    return cells_[indexPath.row == 0 ? 0 : 1];
}

void FetchPasswordViewController::resetPassword() {
    const std::string phone = phoneNumber().text();
    if (!FormatterCheck::PhoneNumberCheck(phone)) return showToast(olderText("Please enter a correct phone number"));
    hud().setText(olderText("fetch..."));
    hud().setDetailText("");
    hud().show(true, kFetchOverlaySeconds);
    // The request blocks until it has a reply or fails, so it runs off the main thread. Its lambda
    // captures a copy of the number and touches neither the field nor this screen.
    runInBackground<std::optional<Response>>([phone] { return HTTP::resetPasswardWithUser(phone); },
                                             [this](const std::optional<Response>& reply) {
                                                 // Nothing comes back for a failed connection, a
                                                 // status outside 2xx or a reply without a code. A
                                                 // number the request cannot carry arrives as a reply
                                                 // instead, and its own text is shown.
                                                 if (!reply)
                                                     showToast(olderText("network error"));
                                                 else
                                                     showToast(reply->retcode == 0 ? olderText("message has been sended")
                                                                                   : reply->desc);
                                                 hud().hide(true);
                                             });
}
