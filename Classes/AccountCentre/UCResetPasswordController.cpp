/*
 * Resets a password by text-message code, with one class playing several screens told apart by
 * step() and noAcceptMobile_. The first looks up the typed account; if it has a name or email but
 * something else was typed, another instance asks for one of these and compares it with the
 * reported values. After a code has been requested, an instance with step 1 takes the code and the
 * new password. Pushed instances get their account data through setters beforehand, since their
 * texts and checks depend on it. A finished reset updates the stored login state, and closing its
 * alert leads back.
 */
#include "AccountCentre/UCResetPasswordController.h"

#include "AccountCentre/Label+Cal_Size.h"
#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCStepView.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FormatterCheck.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/AttributedLabel.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/ScrollView.h"
#include "UI/TableView.h"

namespace {
using State = AccountLoginState;
// Given to the screens pushed from here; resetPassword passes it to the service along with the new
// digest.
constexpr int kPushedAccountType = 2;
constexpr double kLinkWidth = 290;
}  // namespace

UCResetPasswordController::UCResetPasswordController() = default;

UCResetPasswordController::~UCResetPasswordController() = default;

std::string UCResetPasswordController::resetPageURL() {
    return "http://" + fnd::Bundle::main().settingString("UserCenterWebHost") + "/findpwd/";
}

std::vector<std::string> UCResetPasswordController::arrayTxtfIndicators() const {
    if (step() == 0) return {UCText("Account:")};
    return {UCText("Sms code:"), UCText("New password:"), UCText("Confirm password:")};
}

std::string UCResetPasswordController::stepIndicator() const {
    if (step() != 0) return fnd::format(UCText("The sms code is sent to %@"), {phoneNumber_});
    return UCText(noAcceptMobile_ ? "Please input the account of the phone" : "Please input the account for resetting");
}

std::vector<std::string> UCResetPasswordController::titlesOfUCStepProgressView(UCStepProgressView&) {
    return {UCText("Validate account"), UCText("Set new password")};
}

void UCResetPasswordController::viewDidLoad() {
    UCStepViewController::viewDidLoad();
    stepView().btn().setTitle(UCText(step() == 0 ? "Get Sms Code" : "Confirm the setting"));
    // Only a page with step 0 carries the website link. On the other one linkLabel_ stays null,
    // which layoutStepView checks for.
    if (step() != 0) return;
    const std::string lead = UCText("忘记用户名/邮箱,请访问"), address = resetPageURL();
    linkLabel_ = std::make_shared<AttributedLabel>();
    linkLabel_->setFont(ui::Font::boldSystemFontOfSize(11));
    linkLabel_->setTextColor(ui::Color::black());
    linkLabel_->setBackgroundColor(ui::Color::clear());
    linkLabel_->setTextAlignment(ui::TextAlignment::Center);
    linkLabel_->setNumberOfLines(0);
    linkLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    linkLabel_->setText(lead + address + UCText("重置密码"));
    // The range starts where lead ends and spans the address, both measured by std::string::size,
    // that is in bytes: a lead of 30 and an address of 40 give start 30 and length 40. Text put
    // before lead would have to be added to the start.
    linkLabel_->addLinkToURL(address, lead.size(), address.size());
    linkLabel_->setURLHandler([this](AttributedLabel*, const std::string&) { openResetPage(); });
    stepView().addSubview(linkLabel_);
    // The label did not exist while the base's viewDidLoad ran, so it needs a layout of its own.
    layoutStepView();
}

void UCResetPasswordController::layoutStepView() {
    UCStepViewController::layoutStepView();
    if (!linkLabel_) return;
    const ui::Rect button = stepView().btn().frame();
    // The height of 0 is provisional: the label gets its width first, so that sizeToFitContent can
    // measure the wrapped text and supply the height for the second frame.
    linkLabel_->setFrame(ui::Rect(button.minX(), button.maxY() + kGap, kLinkWidth, 0));
    const ui::Size text = sizeToFitContent(*linkLabel_);
    linkLabel_->setFrame(ui::Rect(button.minX(), button.maxY() + kGap, kLinkWidth, text.height));
    // Leaves 44 points below the link: a label ending at 300 makes the content 344 high.
    scrollView().setContentSize({scrollView().bounds().width(), linkLabel_->frame().maxY() + 44});
}

void UCResetPasswordController::viewWillAppear(bool animated) {
    UCStepViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("Reset Password"));
}

std::shared_ptr<ui::TableViewCell> UCResetPasswordController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<UCStepViewCell>(UCStepViewController::cellForRowAtIndexPath(table, indexPath));
    UCTextField& field = cell->textField();
    if (step() == 0) {
        field.setPlaceholder(UCText(noAcceptMobile_ ? "Username/Email" : "Username/Email/Handy"));
        // When noAcceptMobile_ is set, userName_ is an answer the user has to give, so it must not
        // be filled in for them.
        if (!noAcceptMobile_) field.setText(userName_);
        return cell;
    }
    setUpRetrieveSmsCodeBtnWithIndexPath({0, 0}, [this] { retrieveSmsCodeBtnClick(); }, indexPath, *cell);
    switch (indexPath.row) {
    case 0: field.setPlaceholder(UCText("Please input your check code")); break;
    case 1:
        field.setSecureTextEntry(true);
        field.setPlaceholder(UCText("password notice"));
        break;
    default:
        field.setSecureTextEntry(true);
        field.setPlaceholder(UCText("comfirm password notice"));
        break;
    }
    return cell;
}

void UCResetPasswordController::btnTouchUpInside(ui::Button&) {
    if (step() == 0)
        checkAccountStatus();
    else
        resetPassword();
}

void UCResetPasswordController::checkAccountStatus() {
    const std::string typed = fieldText(stepView().tv(), {0, 0});
    // The comparison below relies on this check: an account without an email has an empty
    // emailAddress_, which an empty input would otherwise match.
    if (typed.empty()) return showCustomAlertViewWithMsg(UCText("Account can not empty"));
    if (noAcceptMobile_) {
        // Here the account is compared exactly with what the service reported for the phone.
        if (typed == userName_ || typed == emailAddress_)
            return goSecondStepOfResetWithUserName(typed, emailAddress_, phoneNumber_);
        return showCustomAlertViewWithMsg(fnd::format(UCText("Your input is not match the info of phone:%@"), {phoneNumber_}));
    }
    sendRequest([typed] { return UserCenterRequest::getAccountStatusSyncWithUser(typed); },
                [this, typed](const fnd::Value& reply) { statusChecked(typed, reply); },
                UCText("Checking the account status..."), "", {});
}

// Decides from the service's account data how the reset goes on. Without a chosen name or an
// email, the code goes to what was typed. With one of them typed, it goes to the phone on record,
// or the website is offered if there is none. With anything else typed, the user is asked for the
// name or email. The kNotActivated and kNotSetUserDate marks are brought up to date on the way.
void UCResetPasswordController::statusChecked(const std::string& typed, const fnd::Value& reply) {
    const fnd::Value& central = reply["data"]["zuc_user"];
    const fnd::Value& legacy = reply["data"]["mobile_user"];
    const std::string name = central["username"].asString(""), email = central["loginemail"].asString("");
    // An automatic user name does not count by itself, while an email does: an automatic name with
    // an empty email gives false, the same name with an email gives true.
    const bool identity = (!name.empty() && !ucaccount::isAutomaticUserName(name)) || !email.empty();
    if (!identity) {
        // kNotActivated is set only if there is no central record and the legacy record's
        // active_status reads as 0. A central record, no legacy dictionary or another status
        // clears it together with its date.
        if (!central.isNull() || !legacy.isDictionary() || State::integerValue(legacy["active_status"]) != 0) {
            Configuration::removeObjectForKey(State::kNotActivated);
            Configuration::removeObjectForKey(State::kNotActivatedDate);
            ucaccount::storeNow(State::kNotSetUserDate);
        } else {
            ucaccount::storeNow(State::kNotActivatedDate);
            Configuration::setObject(fnd::Value("1"), State::kNotActivated);
        }
        // No separate number is used in this case: the typed text serves as both account and
        // phone.
        return goSecondStepOfResetWithUserName(typed, email, typed);
    }
    Configuration::removeObjectForKey(State::kNotSetUserDate);
    const std::string securePhone = central["secmobile"]["number"].asString("");
    // Upper-casing both sides makes the match ignore case, so "anna" finds "Anna". An empty name
    // or email cannot match, because checkAccountStatus turns away empty input.
    const std::string upper = fnd::text::toUpper(typed);
    if (upper == fnd::text::toUpper(name) || upper == fnd::text::toUpper(email)) {
        // The code goes to the number on record for the account, not to the text that was typed.
        if (!securePhone.empty()) return goSecondStepOfResetWithUserName(typed, email, securePhone);
        showAlert(UCText("Sorry, can not reset in handy"), UCText("You can reset your password in website:") + resetPageURL(),
                  this, UCText("Reset in website"), {UCText("Cancel")}, kWebsiteAlertTag);
        return;
    }
    // Kept on this screen until the alert closes; alertViewDidDismissWithButtonIndex then hands
    // them to goCheckUserName.
    userName_ = name;
    emailAddress_ = email;
    phoneNumber_ = securePhone;
    showAlert(UCText("Your accout has username/email"), UCText("In order for safety, please input your username/email"), this,
              UCText("OK"), {}, kNameAccountAlertTag);
}

// The argument order turns round here: (userName, email, phone) becomes (phone, email, userName).
// All three are strings, so the compiler would not notice a mix-up.
void UCResetPasswordController::goSecondStepOfResetWithUserName(const std::string& userName, const std::string& email,
                                                                 const std::string& phone) {
    requestSmsCodeWithPhone(phone, email, userName, true);
}

// The step is not set, so the pushed screen is again an account page; noAcceptMobile_ sends its
// checkAccountStatus to the local comparison instead of the service.
void UCResetPasswordController::goCheckUserName(const std::string& userName, const std::string& email,
                                                const std::string& phone) {
    auto next = std::make_shared<UCResetPasswordController>();
    next->setUserName(userName);
    next->setEmailAddress(email);
    next->setPhoneNumber(phone);
    next->setRetVc(retVcRef());
    next->setNoAcceptMobile(true);
    next->setAccountType(kPushedAccountType);
    pushScreen(next);
}

void UCResetPasswordController::requestSmsCodeWithPhone(const std::string& phone, const std::string& email,
                                                        const std::string& userName, bool shouldGoToNextPage) {
    // Calls the overload that takes a condition and a callback. With shouldGoToNextPage false, as
    // from the resend button, the callback does nothing and the user stays on the code page.
    requestSmsCodeWithPhone(phone, kSmsCondition, [this, phone, email, userName, shouldGoToNextPage] {
        if (!shouldGoToNextPage) return;
        auto next = std::make_shared<UCResetPasswordController>();
        next->setStep(1);
        next->setUserName(userName);
        next->setEmailAddress(email);
        next->setPhoneNumber(phone);
        next->setRetVc(retVcRef());
        next->setAccountType(kPushedAccountType);
        pushScreen(next);
    });
}

void UCResetPasswordController::retrieveSmsCodeBtnClick() {
    requestSmsCodeWithPhone(phoneNumber_, emailAddress_, userName_, false);
}

// Returns at the first failed check, so nothing is sent until the code is filled in and the
// password is valid, repeated identically and not weak.
void UCResetPasswordController::resetPassword() {
    ui::TableView& table = stepView().tv();
    const std::string code = fieldText(table, {0, 0});
    const std::string password = fieldText(table, {0, 1});
    if (code.empty()) return showCustomAlertViewWithMsg(UCText("please input sms code"));
    if (auto message = FormatterCheck::validatePwd(password)) return showCustomAlertViewWithMsg(*message);
    if (fieldText(table, {0, 2}) != password) return showCustomAlertViewWithMsg(UCText("password not consistent"));
    if (isWeakPassword(password)) return showCustomAlertViewWithMsg(UCText("password is weak"));
    // The digest as the login and the backup keep it: lower case.
    const std::string digest = ucaccount::md5Lower(password);
    // Copied to locals so that the request lambda holds its own values and does not need this
    // screen.
    const std::string phone = phoneNumber_;
    const int type = accountType_;
    sendRequest([phone, digest, code, type] { return UserCenterRequest::resetPasswordSyncWithUser(phone, digest, true, code, type); },
                [this, digest](const fnd::Value& reply) { resetDone(reply, digest); }, UCText("reset password..."), "",
                {"1000", "1004"});
}

void UCResetPasswordController::resetDone(const fnd::Value& reply, const std::string& passwordDigest) {
    // The account the user reset becomes the stored login account, with the phone number as the
    // fallback. Tries are counted for the name typed at login, so the number gets its full count
    // back as well as the account.
    if (!userName_.empty()) {
        Configuration::setObject(fnd::Value(userName_), State::kLoginAccount);
        ucaccount::setTriesLeft(phoneNumber_, ucaccount::kFullTries);
    } else {
        Configuration::setObject(fnd::Value(phoneNumber_), State::kLoginAccount);
    }
    ucaccount::storeRetCode(reply);
    // statusChecked sets this mark for a legacy account not yet activated. Only with the mark set
    // is the new digest stored as the login password; without it this method leaves kLoginPassWord
    // alone.
    if (Configuration::objectForKey(State::kNotActivated).truth())
        Configuration::setObject(fnd::Value(passwordDigest), State::kLoginPassWord);
    showAlert("", UCText("Reset password done"), this, UCText("OK"), {}, kDoneAlertTag);
    // Has to stay after the kLoginAccount writes above, so that State::account() is asked once the
    // login state names this account.
    ucaccount::setTriesLeft(State::account(), ucaccount::kFullTries);
    if (!emailAddress_.empty()) ucaccount::setTriesLeft(emailAddress_, ucaccount::kFullTries);
}

// Shared by the link and the website alert; does nothing if the application reports that it cannot
// open the address.
void UCResetPasswordController::openResetPage() {
    ui::Application& app = ui::Application::sharedApplication();
    const std::string url = resetPageURL();
    if (app.canOpenURL(url)) app.openURL(url);
}

// Tags tell the alerts apart. Index 0 is "Reset in website", so "Cancel" merely closes that alert.
// The other two offer a single button, which is why their index is not looked at.
void UCResetPasswordController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kWebsiteAlertTag:
        if (buttonIndex == 0) openResetPage();
        break;
    case kNameAccountAlertTag: goCheckUserName(userName_, emailAddress_, phoneNumber_); break;
    case kDoneAlertTag: goBackAfterUCStepDone(); break;
    default: break;
    }
}
