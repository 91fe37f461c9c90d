/*
 * Registers an account by phone number, with one class playing two screens in turn. The first
 * instance checks the number and password, asks for a code and pushes a second instance carrying
 * the number, the password's digest and the return screen; that one sends them with the typed code
 * to register. isCheckingSmsCodeStep_ picks the rows, the texts and the button's action, so it
 * must be set before the view loads. A successful registration writes the login state first and
 * then opens the user-name screen.
 */
#include "AccountCentre/UCRegisterViewController.h"

#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCStepView.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FormatterCheck.h"
#include "AppShell/String+MD5.h"
#include "UI/Button.h"

namespace {
constexpr int kConditionRegistration = 2;
constexpr unsigned kPhoneLength = 11;
}  // namespace

UCRegisterViewController::UCRegisterViewController() = default;
UCRegisterViewController::~UCRegisterViewController() = default;

// The row order is a contract with the code below: invalidatePhone reads rows 0, 1 and 2 as
// number, password and repeated password, and doRegister reads row 0 as the code.
std::vector<std::string> UCRegisterViewController::arrayTxtfIndicators() const {
    if (isCheckingSmsCodeStep_) return {UCText("校验码:")};
    return {UCText("phone number:"), UCText("login password:"), UCText("Confirm password:")};
}

std::string UCRegisterViewController::stepIndicator() const {
    return UCText(isCheckingSmsCodeStep_ ? "please input register sms code"
                                         : "To register your account, your handy need be validated by sms code.");
}

std::vector<std::string> UCRegisterViewController::titlesOfUCStepProgressView(UCStepProgressView&) {
    return uclook::registrationSteps();
}

void UCRegisterViewController::viewDidLoad() {
    UCStepViewController::viewDidLoad();
    stepView().btn().setTitle(UCText(isCheckingSmsCodeStep_ ? "Submit" : "Register Account"));
}

void UCRegisterViewController::viewWillAppear(bool animated) {
    UCStepViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("Register Velto account"));
}

std::shared_ptr<ui::TableViewCell> UCRegisterViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<UCStepViewCell>(UCStepViewController::cellForRowAtIndexPath(table, indexPath));
    UCTextField& field = cell->textField();
    if (isCheckingSmsCodeStep_) {
        field.setPlaceholder(UCText("Handy sms code"));
        // The button belongs to the code's row, so its home path {0, 0} is passed along with the
        // path of the row being built.
        setUpRetrieveSmsCodeBtnWithIndexPath({0, 0}, [this] { retrieveSmsCodeBtnClick(); }, indexPath, *cell);
        return cell;
    }
    switch (indexPath.row) {
    case 0:
        field.setPlaceholder(UCText("Please input your phone number"));
        field.setMaxLen(kPhoneLength);
        break;
    case 1:
        field.setPlaceholder(UCText("Please input 6-20 password"));
        field.setSecureTextEntry(true);
        break;
    default:
        field.setPlaceholder(UCText("comfirm password notice"));
        field.setSecureTextEntry(true);
        break;
    }
    return cell;
}

void UCRegisterViewController::btnTouchUpInside(ui::Button&) {
    if (isCheckingSmsCodeStep_)
        doRegister();
    else
        invalidatePhone();
}

// Checks the form and then asks for the code. Each failed check shows its message and returns, so
// no text message is requested until the number and the password have passed them all.
void UCRegisterViewController::invalidatePhone() {
    ui::TableView& table = stepView().tv();
    const std::string phone = fieldText(table, {0, 0});
    const std::string password = fieldText(table, {0, 1});
    if (!FormatterCheck::PhoneNumberCheck(phone)) return showCustomAlertViewWithMsg(UCText("phone number error"));
    if (auto message = FormatterCheck::validatePwd(password)) return showCustomAlertViewWithMsg(*message);
    if (fieldText(table, {0, 2}) != password) return showCustomAlertViewWithMsg(UCText("password not consistent"));
    if (isWeakPassword(password)) return showCustomAlertViewWithMsg(UCText("password is weak"));
    // Only the digest travels to the next screen; the typed password stays in this one's field.
    const std::string digest = md5String(password);
    sendRequest([phone] { return UserCenterRequest::requestSmsCodeSyncWithUser(phone, kConditionRegistration); },
                [this, phone, digest](const fnd::Value&) {
                    // A new instance is used instead of switching the flag here, because the
                    // button's title is set once as the view loads.
                    auto next = std::make_shared<UCRegisterViewController>();
                    next->setIsCheckingSmsCodeStep(true);
                    next->setPhoneNumber(phone);
                    next->setPwd(digest);
                    next->setRetVc(retVcRef());
                    pushScreen(next);
                },
                UCText("Requesting Sms Code..."), "", {"1401"});
}

void UCRegisterViewController::retrieveSmsCodeBtnClick() {
    // Uses the same number and condition as the first request but pushes no screen: the user stays
    // here to type the code.
    requestSmsCodeAndTell(phoneNumber_, kConditionRegistration);
}

void UCRegisterViewController::doRegister() {
    const std::string code = fieldText(stepView().tv(), {0, 0});
    if (code.empty()) return showCustomAlertViewWithMsg(UCText("please input sms code"));
    // Local copies let the request lambda work without reaching into this screen.
    const std::string phone = phoneNumber_, pwd = pwd_;
    sendRequest([phone, pwd, code] { return UserCenterRequest::registerSyncWithUser(phone, pwd, code); },
                [this, phone](const fnd::Value& reply) {
                    ucaccount::storeRetCode(reply);
                    // The phone number serves as the login account until the user-name screen
                    // stores a name over it.
                    Configuration::setObject(fnd::Value(phone), AccountLoginState::kLoginAccount);
                    Configuration::setObject(fnd::Value("1"), AccountLoginState::kAutoLogin);
                    // Marks the new account as having no chosen name yet.
                    // UCModifyUserNameController removes the mark once a name is set; skipping
                    // that step leaves it in place.
                    ucaccount::storeNow(AccountLoginState::kNotSetUserDate);
                    auto next = std::make_shared<UCModifyUserNameController>();
                    next->setModifyUserType(UCModifyUserNameController::kRegistration);
                    next->setPhoneNumber(phone);
                    next->setRetVc(retVcRef());
                    pushScreen(next);
                },
                UCText("Registering"), "", {});
}
