/*
 * Shows a form for a phone number and a password typed twice, checks the input and sends the
 * registration through runInBackground. A reply with code 0 leads to registered, which shows a
 * success text for a moment, stores the login and leaves the screen; other outcomes end in a
 * toast. The field accessors read rows_, which viewDidLoad fills, so the view must be loaded
 * before they or registerAccount are used.
 */
#include "ContactsBackup/RegistrationViewController.h"

#include <algorithm>

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FormatterCheck.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/ContactsCustomTableViewCell.h"
#include "ContactsBackup/HTTP.h"
#include "Foundation/DispatchQueue.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Font.h"

namespace {
using State = AccountLoginState;
constexpr double kRegistrationLift = 30;
constexpr double kRegisteredPause = 1;
}  // namespace

RegistrationViewController::RegistrationViewController() : BackupFormViewController(kRegistrationLift, {}) {}
RegistrationViewController::~RegistrationViewController() = default;

// The indices follow the order of the rows table in viewDidLoad: 0 phone, 1 password, 2
// confirmation. Reordering that table means changing these too.
ui::TextField& RegistrationViewController::phoneNumber() const { return rows_[0]->textField(); }
ui::TextField& RegistrationViewController::password() const { return rows_[1]->textField(); }
ui::TextField& RegistrationViewController::confirm() const { return rows_[2]->textField(); }

void RegistrationViewController::viewDidLoad() {
    BackupFormViewController::viewDidLoad();
    const struct {
        const char* placeholder;
        bool secure;
        ui::ReturnKeyType returnKey;
    } rows[] = {{"phone number notice1", false, ui::ReturnKeyType::Default},
                {"password notice1", true, ui::ReturnKeyType::Next},
                {"password notice2", true, ui::ReturnKeyType::Done}};
    for (int i = 0; i < 3; ++i) {
        auto row = std::make_shared<ContactsCustomTableViewCell>(ui::Rect(0, 0, 280, 45), false);
        ui::TextField& field = row->textField();
        field.setFrame(ui::Rect(10, 0, 270, 45));
        field.setFont(ui::Font::systemFontOfSize(16));
        // A grey that keeps 4.5:1 on the white row.
        field.textColor = ui::Color::rgb255(110, 110, 110);
        field.setPlaceholder(olderText(rows[i].placeholder));
        field.setSecureTextEntry(rows[i].secure);
        field.setReturnKeyType(rows[i].returnKey);
        // A phone pad has no return key, so textFieldShouldReturn has cases for the two password
        // fields alone.
        if (i == 0) field.setKeyboardType(ui::KeyboardType::PhonePad);
        field.setDelegate(this);
        rows_[i] = row;
        cells_[i] = backupolder::makeFormCell(i, row);
    }
    // Three rows of 45 take 135 of the 136 points; the form ends at 168, 12 points above the
    // button.
    form_ = backupolder::makeFormTable(ui::Rect(20, 32, 280, 136), this);
    view()->addSubview(form_);

    addSubmitButton(ui::Rect(20, 180, 280, 50), olderText("Re   gister"), [this] { registerAccount(); });
}

void RegistrationViewController::viewWillAppear(bool animated) {
    BackupFormViewController::viewWillAppear(animated);
    showTitleAlone(olderText("new contact"));
    observeResignActive();
}

void RegistrationViewController::viewWillDisappear(bool animated) {
    BackupFormViewController::viewWillDisappear(animated);
    stopObservingResignActive();
}

std::shared_ptr<ui::TableViewCell> RegistrationViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                    ui::IndexPath indexPath) {
    // An index outside the form still gives a cell: row 5 gives the last one, row -1 the first.
    return cells_[std::clamp(indexPath.row, 0, 2)];
}

std::optional<bool> RegistrationViewController::textFieldShouldReturn(ui::TextField& field) {
    // The fields share this object as their delegate, so they are told apart by address.
    if (&field == &password())
        confirm().becomeFirstResponder();
    else if (&field == &confirm())
        lowerView(true);
    return true;
}

void RegistrationViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // The alert's first other button registers again with whatever the fields hold at that moment.
    if (buttonIndex == alert.firstOtherButtonIndex()) registerAccount();
}

void RegistrationViewController::registerAccount() {
    const std::string phone = phoneNumber().text();
    // The checks come before the HUD is shown, so a refused input can return with a toast and has
    // no HUD to hide. Each password must be well formed before the two are compared: two malformed
    // ones that also differ give "password error".
    if (!FormatterCheck::PhoneNumberCheck(phone)) return showToast(olderText("phone number error"));
    if (!FormatterCheck::isVaildPassword(password().text()) || !FormatterCheck::isVaildPassword(confirm().text()))
        return showToast(olderText("password error"));
    if (password().text() != confirm().text()) return showToast(olderText("password not consistent"));

    const std::string digest = backupolder::passwordDigest(password().text());
    hud().setText(olderText("Registering"));
    hud().show(true);
    // The background work gets its own copies of the phone number and the digest, so it does not
    // touch the text fields, and later edits cannot change what is stored on success.
    runInBackground<std::optional<Response>>([phone, digest] { return HTTP::registerWithUser(phone, digest); },
                                             [this, phone, digest](const std::optional<Response>& reply) {
                                                 // Success returns before the hide below, because
                                                 // registered still needs the HUD. No reply at all
                                                 // counts as a network error; a refusal shows the
                                                 // service's own text.
                                                 if (reply && reply->retcode == 0) return registered(phone, digest);
                                                 showToast(reply ? reply->desc : olderText("network error"));
                                                 hud().hide(true);
                                             });
}

void RegistrationViewController::registered(const std::string& phone, const std::string& digest) {
    hud().setText(olderText("Registation Sccessed"));
    // The strong pointer keeps this screen alive through the pause, even if it is popped
    // meanwhile.
    auto self = std::static_pointer_cast<RegistrationViewController>(shared_from_this());
    fnd::DispatchQueue::main()->after(kRegisteredPause, [self, phone, digest] {
        // The login is stored before the return, so the next screen can already read it. The
        // target is held weakly: when it is unset or gone, returnTo receives null.
        Configuration::setObject(fnd::Value(digest), State::kLoginPassWord);
        Configuration::setObject(fnd::Value(phone), State::kLoginAccount);
        Configuration::setObject(fnd::Value("1"), State::kAutoLogin);
        backupolder::returnTo(self.get(), self->backViewControllerAfterSucess_.lock().get());
        self->hud().hide(true);
    });
}
