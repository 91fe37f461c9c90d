/*
 * Takes a legacy account from a filled-in form to its activated state. bind checks the inputs,
 * hashes the central password and sends the request, and its success block ends in activated. The
 * plain activation uses the same function with bound false, so both ways record the login state
 * alike. activated rewrites the login keys in Configuration first and pushes the next screen
 * afterwards, handing the return screen on so that the flow can still end where it was started.
 */
#include "AccountCentre/UCActivation.h"

#include "AccountCentre/Label+Cal_Size.h"
#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCActivateDoneController.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCWebServiceController.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/String+MD5.h"
#include "UI/Label.h"

namespace ucactivation {

namespace {
using State = AccountLoginState;
constexpr int kLegacyPhoneTaken = 1004;
constexpr double kHeaderTextWidth = 285;
}  // namespace

// Reads the code kept in Configuration, not a live reply, so the answer is as old as the last
// write of that key.
bool activationRequired() { return State::integerValue(Configuration::objectForKey(State::kLoginRetCode)) == kLegacyPhoneTaken; }

std::shared_ptr<ui::View> bindHeaderView(const std::string& text) {
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 5, kHeaderTextWidth, 0));
    label->setFont(ui::Font::boldSystemFontOfSize(13));
    label->setTextColor(ui::Color::black());
    label->setBackgroundColor(ui::Color::clear());
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setText(text);
    // Measured only after font, wrapping and text are set, because the label starts with no height
    // and the result depends on all three.
    const ui::Size fitted = sizeToFitContent(*label);
    label->setFrame(ui::Rect(0, 5, fitted.width, fitted.height));
    // The 10 extra points leave 5 above and 5 below the text: a text 32 points high gives a header
    // of 42 with the label from 5 to 37.
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, kHeaderTextWidth, fitted.height + 10));
    header->setBackgroundColor(ui::Color::clear());
    header->addSubview(label);
    return header;
}

void bind(UCWebServiceController& screen, const LegacyAccount& account, const std::string& smsCode,
          const std::string& centralName, const std::string& centralPassword) {
    if (smsCode.empty()) return screen.showCustomAlertViewWithMsg(UCText("please input sms code"));
    if (centralName.empty()) return screen.showCustomAlertViewWithMsg(UCText("please input Velto user name"));
    if (centralPassword.empty()) return screen.showCustomAlertViewWithMsg(UCText("please input Velto login password"));
    const std::string digest = md5String(centralPassword);
    // The request block works on copies, so it needs nothing from the caller's arguments later.
    // The reply block holds screen by reference and relies on it still existing when the reply is
    // handled.
    screen.sendRequest(
        [account, smsCode, centralName, digest] {
            return UserCenterRequest::activateSyncWithOldUser(account.oldUser, account.oldPwd, account.phoneNumber, digest,
                                                              smsCode, centralName, digest);
        },
        [&screen, account](const fnd::Value& reply) { activated(screen, account, reply, true); }, UCText("Binding..."), "",
        {});
}

void activated(UCWebServiceController& screen, const LegacyAccount& account, const fnd::Value& reply, bool bound) {
    // The phone number is stored for both ways; a binding may replace it below with the central
    // account's own name.
    Configuration::setObject(fnd::Value(account.phoneNumber), State::kLoginAccount);
    Configuration::removeObjectForKey(State::kNotActivatedDate);
    Configuration::removeObjectForKey(State::kNotActivated);
    ucaccount::storeRetCode(reply);
    Configuration::removeObjectForKey(State::kLoginPassWord);
    if (!bound) {
        auto next = std::make_shared<UCModifyUserNameController>();
        next->setRetVc(screen.retVcRef());
        next->setPhoneNumber(account.phoneNumber);
        next->setModifyUserType(UCModifyUserNameController::kActivation);
        screen.pushScreen(next);
        return;
    }
    const fnd::Value& data = reply["data"];
    std::string name = data["username"].asString("");
    // An automatic name is treated as none: the phone number stays the login account and the done
    // page gets an empty user name.
    if (ucaccount::isAutomaticUserName(name)) name.clear();
    if (!name.empty()) Configuration::setObject(fnd::Value(name), State::kLoginAccount);
    auto done = std::make_shared<UCActivateDoneController>();
    done->setRetVc(screen.retVcRef());
    done->setUserName(name);
    done->setPhoneNumber(account.phoneNumber);
    done->setEmailAddress(data["loginemail"].asString(""));
    done->setActivateType(UCActivateDoneController::kBound);
    screen.pushScreen(done);
}

}  // namespace ucactivation
