/*
 * Builds a three-row form, checks the typed phone and password, and sends the phone with a digest
 * of the password to the service from a background task. The reply goes to loggedIn, which stores
 * the login and leaves the screen, or to loginFailed, which picks a toast or an alert. Both write
 * the tries left for that phone: success resets the count, a wrong password lowers it. The row
 * objects are created in viewDidLoad, so the field accessors and login() may be used only after it
 * has run.
 */
#include "ContactsBackup/LoginViewController.h"

#include <algorithm>

#include "AccountCentre/UCAccount.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FormatterCheck.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/ContactsCustomTableViewCell.h"
#include "ContactsBackup/FetchPasswordViewController.h"
#include "ContactsBackup/HTTP.h"
#include "ContactsBackup/RegistrationViewController.h"
#include "Foundation/Bundle.h"
#include "TrelvaneWorks/CustomSwitchCell.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Switch.h"

namespace {
using State = AccountLoginState;
constexpr double kLoginLift = 25;
// The one return code that costs a try; loginFailed handles the others without touching the count.
constexpr std::int32_t kLoginWrongPassword = 3;
}  // namespace

// The login screen's secure field takes 20 characters, as registration accepts passwords of up to
// 20: a cap of 12 would lock out every longer password.
LoginViewController::LoginViewController() : BackupFormViewController(kLoginLift, {11, 20}) {}

// The alert is shared and may outlive the screen, so it must not keep a pointer to it.
LoginViewController::~LoginViewController() {
    if (alert_) alert_->setDelegate(nullptr);
}

ui::TextField& LoginViewController::phoneNumber() const { return phoneRow_->textField(); }
ui::TextField& LoginViewController::password() const { return passwordRow_->textField(); }

void LoginViewController::viewDidLoad() {
    BackupFormViewController::viewDidLoad();
    ui::View& root = *view();

    // The rows come first, because phoneNumber() and password() reach their fields through them.
    phoneRow_ = std::make_shared<ContactsCustomTableViewCell>(ui::Rect(0, 0, 280, 45), false);
    phoneRow_->titleLabel().setText(olderText("phone number"));
    phoneNumber().setKeyboardType(ui::KeyboardType::PhonePad);
    phoneNumber().setDelegate(this);
    phoneNumber().setText(State::account());
    passwordRow_ = std::make_shared<ContactsCustomTableViewCell>(ui::Rect(0, 0, 280, 45), false);
    passwordRow_->titleLabel().setText(olderText("login password"));
    password().setSecureTextEntry(true);
    password().setReturnKeyType(ui::ReturnKeyType::Done);
    password().setDelegate(this);

    autoLoginSwitch_ = std::make_shared<CustomSwitchCell>(ui::Rect(0, 0, 280, 45), false);
    autoLoginSwitch_->titleLabel().setText(olderText("remeber password"));
    const fnd::Value autoLogin = Configuration::objectForKey(State::kAutoLogin);
    // With no stored choice the switch starts on and "1" is saved, so the setting matches what is
    // shown; a stored "0" turns it off.
    if (autoLogin.isNull()) {
        autoLoginSwitch_->uiSwitch().setOn(true);
        Configuration::setObject(fnd::Value("1"), State::kAutoLogin);
    } else {
        autoLoginSwitch_->uiSwitch().setOn(State::integerValue(autoLogin) != 0);
    }
    // Filled before the table is made, since the table takes this screen as its source and
    // cellForRowAtIndexPath hands out these cells.
    cells_[0] = backupolder::makeFormCell(0, phoneRow_);
    cells_[1] = backupolder::makeFormCell(1, passwordRow_);
    cells_[2] = backupolder::makeFormCell(2, autoLoginSwitch_);

    form_ = backupolder::makeFormTable(ui::Rect(20, 32, 280, 138), this);
    root.addSubview(form_);

    addSubmitButton(ui::Rect(20, 180, 280, 50), olderText("Log   In"), [this] { login(); })->setTag(kLoginTag);
    auto bottom = std::make_shared<ui::ImageView>(ui::Rect(0, 320, 320, 236));
    bottom->setImage(kit::stretchable(ui::Image::imageNamed("bg_2.png"), 0, 10));
    root.addSubview(bottom);
    auto registration = backupolder::makeActionButton(ui::Rect(20, 350, 280, 50), olderText("new contact"));
    registration->setTag(kRegisterTag);
    registration->addTarget(this, [this] { buttonTouchUpInside(kRegisterTag); }, ui::ControlEventTouchUpInside);
    root.addSubview(registration);
}

void LoginViewController::viewWillAppear(bool animated) {
    BackupFormViewController::viewWillAppear(animated);
    if (NavigationController* nav = appNavigationController()) {
        nav->setTitle(olderText("login"));
        nav->setRightButtonTitle(olderText("Bringing back password"), this, [this] { fetchPassword(); });
    }
    observeResignActive();
}

void LoginViewController::viewDidAppear(bool animated) {
    BackupFormViewController::viewDidAppear(animated);
    // Only an empty field is refilled, so a number the user has typed survives a return from
    // another screen.
    if (phoneNumber().text().empty()) phoneNumber().setText(State::account());
}

void LoginViewController::viewWillDisappear(bool animated) {
    BackupFormViewController::viewWillDisappear(animated);
    // Cuts off an alert still on show, so that its buttons no longer call a screen that has been
    // left.
    if (alert_) alert_->setDelegate(nullptr);
    // The navigation controller is shared by the screens, so the button added in viewWillAppear
    // has to be taken away again.
    if (NavigationController* nav = appNavigationController()) nav->setRightButton(nullptr, false);
    stopObservingResignActive();
    view()->endEditing(true);
}

std::shared_ptr<ui::TableViewCell> LoginViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // The row is clamped to the array's bounds: row 5 would give the third cell rather than read
    // past the end.
    return cells_[std::clamp(indexPath.row, 0, 2)];
}

std::optional<bool> LoginViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == &password()) lowerView(true);
    return true;
}

void LoginViewController::buttonTouchUpInside(int tag) {
    if (tag == kRegisterTag) {
        auto next = std::make_shared<RegistrationViewController>();
        // Registration gets the same return target, so finishing there can lead back to where this
        // login would have.
        next->setBackViewControllerAfterSucess(backViewControllerAfterSucess_);
        pushScreen(next);
    } else if (tag == kLoginTag) {
        view()->endEditing(true);
        stopToast();
        login();
    }
}

void LoginViewController::fetchPassword() {
    auto next = std::make_shared<FetchPasswordViewController>();
    if (!phoneNumber().text().empty()) next->setPhonenumber(phoneNumber().text());
    pushScreen(next);
}

// The checks run from empty phone to empty password to phone format, and the first that fails
// shows its toast and ends the attempt before anything is sent.
void LoginViewController::login() {
    const std::string phone = phoneNumber().text();
    const std::string typed = password().text();
    if (phone.empty()) return showToast(olderText("please input a phone number"));
    if (typed.empty()) return showToast(olderText("please input password"));
    if (!FormatterCheck::PhoneNumberCheck(phone)) return showToast(olderText("phone number error"));

    // Request and stored settings both use this digest; the typed text goes no further than this
    // method.
    const std::string digest = backupolder::passwordDigest(typed);
    hud().setText(olderText("login..."));
    hud().setDetailText("");
    hud().show(true);
    // Phone and digest are captured by value, so later typing cannot change what is sent, stored
    // or counted.
    runInBackground<std::optional<Response>>([phone, digest] { return HTTP::loginWithUser(phone, digest); },
                                             [this, phone, digest](const std::optional<Response>& reply) {
                                                 // An empty reply is tested first, as it has no
                                                 // return code to read; both outcomes then hide the
                                                 // hud.
                                                 if (reply && reply->retcode == 0)
                                                     loggedIn(phone, digest);
                                                 else
                                                     loginFailed(reply, phone);
                                                 hud().hide(true);
                                             });
}

void LoginViewController::loggedIn(const std::string& phone, const std::string& digest) {
    Configuration::setObject(fnd::Value(phone), State::kLoginAccount);
    Configuration::setObject(fnd::Value(digest), State::kLoginPassWord);
    Configuration::setObject(fnd::Value(autoLoginSwitch_->uiSwitch().isOn() ? "1" : "0"), State::kAutoLogin);
    // lock() gives null when no target was set or it is already gone, which returnTo takes as the
    // first backup home.
    backupolder::returnTo(this, backViewControllerAfterSucess_.lock().get());
    ucaccount::setTriesLeft(phone, ucaccount::kFullTries);
}

void LoginViewController::loginFailed(const std::optional<Response>& reply, const std::string& phone) {
    const std::string message = reply ? reply->desc : olderText("network error");
    // No reply and unrelated return codes end in a toast and leave the count alone.
    if (!reply || (reply->retcode != kLoginWrongPassword && reply->retcode != backupcode::kNoRetcode))
        return showToast(message);
    if (reply->retcode == backupcode::kNoRetcode) return showAlert(message, olderText("OK"), "", 0);

    // A phone without a stored count starts at 9, so its first wrong password shows the reset
    // offer and stores 8. The ninth finds 1 and gives the lock warning, and the tenth finds 0 and
    // gets the final message.
    std::int64_t left = 9;
    if (auto stored = ucaccount::triesLeft(phone))
        left = State::integerValue(fnd::Value(*stored));
    else
        ucaccount::setTriesLeft(phone, ucaccount::kFullTries);
    if (left <= 0)
        showAlert(olderText("wrong password more than ten times"), olderText("OK"), "", 0);
    else if (left == 1)
        showAlert(olderText("You have the wrong password 9 times Then error 1, this account will be locked within 24 "
                            "hours We recommend that you reset the password or contact Customer Service Velto"),
                  olderText("try again"), olderText("ResetPassword"), kResetPasswordAlertTag);
    else
        showAlert(olderText("If you have forgotten your password, click reset password, the new password will be sent "
                            "text messages to your registered mobile phone number."),
                  olderText("try again"), olderText("ResetPassword"), kResetPasswordAlertTag);
    // Held at zero, so further failures keep landing in the first branch above.
    ucaccount::setTriesLeft(phone, std::to_string(std::max<std::int64_t>(left - 1, 0)));
}

void LoginViewController::showAlert(const std::string& message, const std::string& cancel, const std::string& other,
                                    int tag) {
    // Replacing alert_ does not prove the old alert is gone, so it is detached before the new one
    // takes over.
    if (alert_) alert_->setDelegate(nullptr);
    std::vector<std::string> others;
    // An empty second title leaves the alert with its cancel button alone.
    if (!other.empty()) others.push_back(other);
    alert_ = std::make_shared<ui::AlertView>("", message, this, cancel, others);
    alert_->setTag(tag);
    alert_->show();
}

void LoginViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Compares the button's title, not its index, so "try again" just closes the alert.
    if (alert.tag() == kResetPasswordAlertTag && alert.buttonTitleAtIndex(buttonIndex) == olderText("ResetPassword"))
        fetchPassword();
    else if (alert.tag() == kRetryAlertTag && buttonIndex == alert.firstOtherButtonIndex())
        login();
}
