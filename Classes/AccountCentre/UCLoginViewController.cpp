/*
 * Logs an account in and decides where the user goes next. loginNow sends the name and the
 * password digest; accepted replies reach loggedIn, the rest loginFailed. loggedIn records the
 * login in Configuration and opens the activation tour, the user name screen or the return screen.
 * loginFailed keeps a count of remaining tries for each account, which picks the warning text and
 * is reset by a successful login. The screens opened from here receive the same return screen, so
 * the flow ends in one place.
 */
#include "AccountCentre/UCLoginViewController.h"

#include <algorithm>

#include "AccountCentre/CheckBoxButton.h"
#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCRegisterViewController.h"
#include "AccountCentre/UCResetPasswordController.h"
#include "AccountCentre/UCStartActivateController.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "Foundation/Format.h"
#include "UI/Button.h"
#include "UI/ScrollView.h"
#include "UI/TableView.h"

namespace {
using State = AccountLoginState;
constexpr double kKeyboard = 216;
// The first two codes count as logins and are handled in loggedIn; the other two choose the
// message in loginFailed.
constexpr int kCodeLegacy = 1000, kCodeLegacyPhoneTaken = 1004, kCodeWrongPassword = 5009, kCodeLocked = 5025;
}  // namespace

UCLoginViewController::UCLoginViewController() = default;

UCLoginViewController::~UCLoginViewController() = default;

std::vector<std::string> UCLoginViewController::arrayTxtfIndicators() const {
    return {UCText("Account:"), UCText("login password:")};
}

void UCLoginViewController::viewDidLoad() {
    UCListViewController::viewDidLoad();
    ui::View& root = *view();
    sv_ = std::make_shared<ui::ScrollView>(root.bounds());
    root.addSubview(sv_);

    // The table does not scroll, so its 92 points have to hold both rows.
    tv_ = std::make_shared<ui::TableView>(ui::Rect(15, 14, 290, 92), ui::TableViewStyle::Plain);
    dressFormTable(*tv_);
    sv_->addSubview(tv_);

    btnShow_ = std::make_shared<CheckBoxButton>(ui::Rect(24, 121, 93, 30));
    btnShow_->lblTitle().setText(UCText("Show Password"));
    btnShow_->setCheck(Configuration::objectForKey(State::kShouldShowPassword).truth());
    btnShow_->addTarget(this, [this] { btnShowClick(); }, ui::ControlEventTouchUpInside);
    sv_->addSubview(btnShow_);

    const fnd::Value autoLogin = Configuration::objectForKey(State::kAutoLogin);
    btnAutoLogin_ = std::make_shared<CheckBoxButton>(ui::Rect(171, 121, 93, 30));
    btnAutoLogin_->lblTitle().setText(UCText("Auto login"));
    // A setting that was never stored counts as on, hence the test for null before its truth is
    // asked.
    btnAutoLogin_->setCheck(autoLogin.isNull() || autoLogin.truth());
    btnAutoLogin_->addTarget(this, [this] { btnAutoLoginClick(); }, ui::ControlEventTouchUpInside);
    sv_->addSubview(btnAutoLogin_);

    const struct {
        const char* title;
        double y;
        int tag;
    } buttons[] = {{"Log   In", 169, kLoginTag}, {"new contact", 220, kRegisterTag}};
    for (const auto& b : buttons) {
        auto button = uclook::makeActionButton(ui::Rect(15, b.y, 290, 36), UCText(b.title));
        button->setTag(b.tag);
        // The action gets a bare pointer because a shared one, held by the button's own action,
        // would keep the button alive for good. The scroll view holds the button.
        ui::Button* raw = button.get();
        button->addTarget(this, [this, raw] { buttonTouchUpInside(*raw); }, ui::ControlEventTouchUpInside);
        sv_->addSubview(button);
    }
    sv_->setContentSize({320, 300});
}

void UCLoginViewController::viewWillAppear(bool animated) {
    UCListViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("login"));
    // The right button and the keyboard observers are set at each appearance and removed in
    // viewWillDisappear, so they do not act while another screen is on top.
    setRightButtonTitle(UCText("Bringing back password"), [this] { getPassword(); });
    // Restores the full height, since a keyboard that hides after the observers were removed is
    // not heard by keyboardWillHide.
    sv_->setFrame(view()->bounds());
    addKeyboardObserver();
}

void UCLoginViewController::viewWillDisappear(bool animated) {
    UCListViewController::viewWillDisappear(animated);
    removeRightButton();
    removeKeyboardObserver();
}

std::shared_ptr<ui::TableViewCell> UCLoginViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<UCStepViewCell>(UCListViewController::cellForRowAtIndexPath(table, indexPath));
    UCTextField& field = cell->textField();
    if (indexPath.row == 0) {
        field.setPlaceholder(UCText("Username/Email/Handy"));
        // Fills in the account already known to the login state, so that usually just the password
        // has to be typed.
        field.setText(State::account());
    } else {
        field.setPlaceholder(UCText("Please input 6-20 password"));
        // Follows the stored setting, not the check box, so a cell made later shows the password
        // in the mode last chosen.
        field.setSecureTextEntry(!Configuration::objectForKey(State::kShouldShowPassword).truth());
    }
    return cell;
}

void UCLoginViewController::buttonTouchUpInside(ui::Button& button) {
    if (button.tag() == kLoginTag) {
        loginNow();
    } else if (button.tag() == kRegisterTag) {
        auto next = std::make_shared<UCRegisterViewController>();
        next->setRetVc(retVcRef());
        pushScreen(next);
    }
}

// Changes only the box. The choice is stored by loggedIn, so it is lost if no login succeeds.
void UCLoginViewController::btnAutoLoginClick() { btnAutoLogin_->setCheck(!btnAutoLogin_->isChecked()); }

void UCLoginViewController::btnShowClick() {
    btnShow_->setCheck(!btnShow_->isChecked());
    // Stored at once, unlike the automatic login choice, and before the field is changed, so that
    // new cells and the present one agree.
    Configuration::setObject(fnd::Value(btnShow_->isChecked()), State::kShouldShowPassword);
    dressPasswordField();
}

void UCLoginViewController::dressPasswordField() {
    UCStepViewCell* cell = cellAt(*tv_, {0, 1});
    // Without a cell there is nothing to change; one made later takes the mode from Configuration.
    if (!cell) return;
    UCTextField& field = cell->textField();
    const bool editing = field.isFirstResponder();
    // The field leaves and takes the keyboard again, so that the new display takes effect at once.
    if (editing) field.resignFirstResponder();
    field.setSecureTextEntry(!btnShow_->isChecked());
    if (editing) field.becomeFirstResponder();
}

// Reached both from the right bar button and from the reset button of the wrong password alert.
void UCLoginViewController::getPassword() {
    auto next = std::make_shared<UCResetPasswordController>();
    next->setRetVc(retVcRef());
    next->setNoAcceptMobile(false);
    next->setUserName(State::account());
    pushScreen(next);
}

void UCLoginViewController::modifyUserName() {
    auto next = std::make_shared<UCModifyUserNameController>();
    next->setModifyUserType(UCModifyUserNameController::kSetOnItsOwn);
    next->setRetVc(retVcRef());
    pushScreen(next);
}

// Tests only for empty input; whether the account and password are right is left to the service.
// The password leaves this method only as its digest.
void UCLoginViewController::loginNow() {
    const std::string account = fieldText(*tv_, {0, 0});
    const std::string password = fieldText(*tv_, {0, 1});
    if (account.empty()) return showCustomAlertViewWithMsg(UCText("please input account"));
    if (password.empty()) return showCustomAlertViewWithMsg(UCText("please input Velto login password"));
    const std::string digest = ucaccount::md5Lower(password);
    // The codes 1000 and 1004 are listed as accepted although they are not zero, so that loggedIn
    // gets those replies. The list has to stay in step with kCodeLegacy and kCodeLegacyPhoneTaken.
    sendRequest([account, digest] { return UserCenterRequest::loginSyncWithUser(account, digest); },
                [this, account, digest](const fnd::Value& reply) { loggedIn(reply, account, digest); },
                [this, account](const UCReply& reply) { loginFailed(reply, account); }, UCText("login..."), "",
                {"1000", "1004"});
}

void UCLoginViewController::loggedIn(const fnd::Value& reply, const std::string& account, const std::string& digest) {
    // The name as typed is stored first, as the fallback for a reply that brings no better one.
    Configuration::setObject(fnd::Value(account), State::kLoginAccount);
    ucaccount::storeRetCode(reply);
    // Clears a digest left by an earlier login; the legacy branch below stores the new one again,
    // so this has to come before it.
    Configuration::removeObjectForKey(State::kLoginPassWord);
    Configuration::setObject(fnd::Value(btnAutoLogin_->isChecked() ? "1" : "0"), State::kAutoLogin);

    const fnd::Value& user = reply["user"];
    const std::string name = user["username"].asString("");
    // True when the reply has no user record, or when the name is automatic and there is no login
    // email either. An automatic name with an email does not send the user to choose a name.
    const bool noNameOfItsOwn =
        !user.isDictionary() || (ucaccount::isAutomaticUserName(name) && user["loginemail"].asString("").empty());
    if (noNameOfItsOwn) {
        ucaccount::storeNow(State::kNotSetUserDate);
    } else {
        // Someone who typed an email and whose reply names "bluefox" is stored as bluefox; an
        // automatic name leaves the typed email in place.
        if (!name.empty() && !ucaccount::isAutomaticUserName(name)) Configuration::setObject(fnd::Value(name), State::kLoginAccount);
        Configuration::removeObjectForKey(State::kNotSetUserDate);
    }

    const std::int64_t code = State::integerValue(reply["errno"]);
    // Both codes lead to the same tour. activationRequired is what later tells 1004, where
    // activation may not be put off, from 1000.
    if (code == kCodeLegacy || code == kCodeLegacyPhoneTaken) {
        // An account not yet activated still needs its digest, which is kept here and also handed
        // to the tour as the old password.
        Configuration::setObject(fnd::Value(digest), State::kLoginPassWord);
        auto tour = std::make_shared<UCStartActivateController>();
        tour->setOldUser(account);
        tour->setOldPwd(digest);
        tour->setRetVc(retVcRef());
        pushScreen(tour);
        // While this mark is set, a password change goes through the legacy hook.
        // ucactivation::activated removes it together with the date.
        Configuration::setObject(fnd::Value("1"), State::kNotActivated);
        ucaccount::storeNow(State::kNotActivatedDate);
    } else {
        // Marks of an earlier legacy login must not stick to an account that needs no activation.
        Configuration::removeObjectForKey(State::kNotActivated);
        Configuration::removeObjectForKey(State::kNotActivatedDate);
        // The name is asked for only on this branch; a legacy account without one goes through the
        // activation tour instead.
        if (noNameOfItsOwn)
            modifyUserName();
        else
            goBackAfterUCStepDone();
    }
    // Runs for each accepted login, legacy ones included, so earlier wrong passwords no longer
    // count.
    ucaccount::setTriesLeft(account, ucaccount::kFullTries);
}

// Takes the cases in order: no reply, locked account, any other refusal with the service's own
// text, and last the wrong password. Only the last lowers the count of tries.
void UCLoginViewController::loginFailed(const UCReply& reply, const std::string& account) {
    if (!reply) return showCustomAlertViewWithMsg(UCText("network error"));
    const std::int64_t code = State::integerValue((*reply)["errno"]);
    // The lock is the service's decision, not a result of the local count, which is set to zero
    // here to match it.
    if (code == kCodeLocked) {
        showAlert("",
                  UCText("You input wrong password over limit in a day. please try to login after 24 hours or contact "
                         "our suppert to reset your password"),
                  this, UCText("OK"));
        ucaccount::setTriesLeft(account, "0");
        return;
    }
    if (code != kCodeWrongPassword) return showCustomAlertViewWithMsg((*reply)["errmsg"].asString(""));

    // With nothing stored this is the first wrong password: left is 9 for the message, and the
    // last line of the method stores 8.
    std::int64_t left = 9;
    if (auto stored = ucaccount::triesLeft(account))
        left = State::integerValue(fnd::Value(*stored));
    else
        ucaccount::setTriesLeft(account, ucaccount::kFullTries);
    std::string message;
    // Counting from 9, the seventh wrong password finds left at 3 and tells 10 - 3 = 7 errors and
    // 3 tries remaining; the ninth tells 9 and 1. Higher counts get the general advice to reset
    // the password.
    if (left >= 1 && left <= 3)
        message = fnd::format(UCText("You have the wrong password %d times Then error %d, this account will be locked "
                                     "within 24 hours We recommend that you reset the password or contact Customer "
                                     "Service Velto"),
                              {10 - left, left});
    else if (left == 0)
        message = UCText("You input wrong username or password and can try zero times, if you forget password, please "
                         "reset it");
    else
        message = UCText("If you have forgotten your password, click reset password, the new password will be sent text "
                         "messages to your registered mobile phone number.");
    showAlert("", message, this, UCText("try again"), {UCText("ResetPassword")}, kWrongPasswordAlertTag);
    // Lowered only after the message is built, because the text speaks of the count before this
    // step. The floor of 0 keeps further failures on the zero tries message.
    ucaccount::setTriesLeft(account, std::to_string(std::max<std::int64_t>(left - 1, 0)));
}

void UCLoginViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // Index 0 is "try again" and 1 is "ResetPassword". The locked alert has a single button, so it
    // cannot lead to the reset screen.
    if (alert.tag() == kWrongPasswordAlertTag && buttonIndex == 1) getPassword();
}

void UCLoginViewController::keyboardWillShow(const fnd::Notification&) {
    ui::Rect f = sv_->frame();
    // Taken from the view's height, so a repeated notification does not shrink the form twice: 460
    // gives 244 each time.
    f.size.height = view()->bounds().height() - kKeyboard;
    sv_->setFrame(f);
}

void UCLoginViewController::keyboardWillHide(const fnd::Notification&) {
    ui::Rect f = sv_->frame();
    // Goes back to the view's full height without needing to know how much was taken off before.
    f.size.height = view()->bounds().height();
    sv_->setFrame(f);
}
