/*
 * Asks for a user name and sends it to the user centre, in a screen whose type decides its texts,
 * its step titles and where it leads. The type has to be set before the view loads, because the
 * button's title is chosen then. A tap on the button checks the name locally, sends it and, on
 * success, updates the stored login state before moving on; "Jump" moves on without touching that
 * state. Registration and activation continue to their done pages, while the stand-alone use goes
 * straight back.
 */
#include "AccountCentre/UCModifyUserNameController.h"

#include "AccountCentre/UCActivateDoneController.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCRegisterDoneController.h"
#include "AccountCentre/UCStepView.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FormatterCheck.h"
#include "UI/Button.h"

UCModifyUserNameController::UCModifyUserNameController() { setStep(1); }

UCModifyUserNameController::~UCModifyUserNameController() = default;

std::vector<std::string> UCModifyUserNameController::arrayTxtfIndicators() const { return {UCText("Username:")}; }

std::string UCModifyUserNameController::stepIndicator() const {
    return UCText(modifyUserType_ == kActivation ? "Please set a user name for activate account"
                                                 : "Please set a username for your account");
}

// A stand-alone screen belongs to no sequence, so it gets an empty list.
std::vector<std::string> UCModifyUserNameController::titlesOfUCStepProgressView(UCStepProgressView&) {
    if (modifyUserType_ == kRegistration)
        return uclook::registrationSteps();
    if (modifyUserType_ == kActivation)
        return uclook::activationSteps();
    return {};
}

void UCModifyUserNameController::viewDidLoad() {
    UCStepViewController::viewDidLoad();
    stepView().btn().setTitle(UCText(modifyUserType_ == kSetOnItsOwn ? "Set user name" : "Confirm account name"));
}

void UCModifyUserNameController::viewWillAppear(bool animated) {
    UCStepViewController::viewWillAppear(animated);
    setNavigationTitle(UCText(modifyUserType_ == kActivation     ? "Activate Velto account in three steps"
                              : modifyUserType_ == kRegistration ? "Register Velto account"
                                                                 : "Set username"));
    // Both actions capture this screen, so viewWillDisappear takes both buttons off again;
    // whatever is added to the bar here needs its removal there.
    setRightButtonTitle(UCText("Jump"), [this] { btnJumpClick(); });
    setUpCustomReturnBtnWithAction([this] { goBack(); });
}

void UCModifyUserNameController::viewWillDisappear(bool animated) {
    UCStepViewController::viewWillDisappear(animated);
    removeRightButton();
    removeCustomReturnBtn();
}

std::shared_ptr<ui::TableViewCell> UCModifyUserNameController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath indexPath) {
    // The cast is unchecked: it holds only as long as the base class builds its rows as
    // UCStepViewCell.
    auto cell = std::static_pointer_cast<UCStepViewCell>(UCStepViewController::cellForRowAtIndexPath(table, indexPath));
    cell->textField().setPlaceholder(UCText("Please input your username"));
    return cell;
}

std::optional<std::string> UCModifyUserNameController::mapErrorMsgWithUserNameErrorCode(int code) {
    switch (code) {
    case 1: return UCText("the length of username should be 2-14 (for chinese 1-7)");
    case 2: return UCText("username can not be pure number");
    case 3: return UCText("the prefix of username should not be VeltoU");
    case 4: return UCText("invalided characters in username");
    // Zero and an unknown code alike give no message, and btnTouchUpInside then sends the name. A
    // new code in the checker therefore needs a case here.
    default: return std::nullopt;
    }
}

void UCModifyUserNameController::btnTouchUpInside(ui::Button&) {
    const std::string name = fieldText(stepView().tv(), {0, 0});
    if (auto message = mapErrorMsgWithUserNameErrorCode(FormatterCheck::validUserName(name)))
        return showCustomAlertViewWithMsg(*message);
    // The name is captured by value, so the reply handler stores the name that was sent, whatever
    // the field holds by then.
    sendRequest([name] { return UserCenterRequest::modifyUserNameWithUser(name); },
                [this, name](const fnd::Value&) { nameSet(name); }, UCText("modifying username ..."), "", {});
}

// Runs once the request has succeeded. It drops the kNotSetUserDate mark that registration sets,
// and the name takes the place of the phone number as the login account.
void UCModifyUserNameController::nameSet(const std::string& name) {
    Configuration::removeObjectForKey(AccountLoginState::kNotSetUserDate);
    Configuration::setObject(fnd::Value(name), AccountLoginState::kLoginAccount);
    switch (modifyUserType_) {
    case kSetOnItsOwn:
        showAlert(UCText("Set user name successfully"),
                  UCText("You can use the user name to login and reset your password. please remember it!"), this,
                  UCText("OK"));
        break;
    case kRegistration: goNextPageWithRegisterType(1, name); break;
    case kActivation: goNextPageWithActivateType(2, name); break;
    default: break;
    }
}

void UCModifyUserNameController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // Only the alert this screen holds, closed by its cancel button, leads back. The parameter
    // hides the method alert(), hence the this->.
    if (&alert == this->alert() && buttonIndex == alert.cancelButtonIndex()) goBackAfterUCStepDone();
}

// Skipping passes the type one below that of nameSet (registration 0 instead of 1, activation 1
// instead of 2) and an empty name.
void UCModifyUserNameController::btnJumpClick() {
    switch (modifyUserType_) {
    case kRegistration: goNextPageWithRegisterType(0, ""); break;
    case kActivation: goNextPageWithActivateType(1, ""); break;
    default: goBackAfterUCStepDone(); break;
    }
}

void UCModifyUserNameController::goNextPageWithRegisterType(int registerType, const std::string& userName) {
    auto next = std::make_shared<UCRegisterDoneController>();
    next->setRegisterType(registerType);
    next->setPhoneNumber(phoneNumber_);
    next->setUserName(userName);
    // Handed along from screen to screen, so that the done page still has the flow's return screen
    // when it calls goBackAfterUCStepDone.
    next->setRetVc(retVcRef());
    pushScreen(next);
}

void UCModifyUserNameController::goNextPageWithActivateType(int activateType, const std::string& userName) {
    auto next = std::make_shared<UCActivateDoneController>();
    next->setActivateType(activateType);
    next->setPhoneNumber(phoneNumber_);
    next->setUserName(userName);
    next->setRetVc(retVcRef());
    pushScreen(next);
}

void UCModifyUserNameController::goBack() { goBackAfterUCStepDone(); }
