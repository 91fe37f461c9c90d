/*
 * Fills the shared done page with registration's texts, naming the ways to log in, and lets its
 * button end the flow through goBackAfterUCStepDone. The phone number and user name must be set
 * before the base class asks for statementContent.
 */
#include "AccountCentre/UCRegisterDoneController.h"

#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLook.h"
#include "Foundation/Format.h"
#include "UI/Button.h"

// Steps count from zero, so 2 marks "Register Done", the third of registrationSteps.
UCRegisterDoneController::UCRegisterDoneController() { setStep(2); }

void UCRegisterDoneController::viewDidLoad() {
    UCStepDoneViewController::viewDidLoad();
    confirmButton().addTarget(this, [this] { btnConfirmClick(); }, ui::ControlEventTouchUpInside);
}

void UCRegisterDoneController::viewWillAppear(bool animated) {
    UCStepDoneViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("Register Velto account"));
}

std::string UCRegisterDoneController::doneTitle() const { return UCText("Register done!"); }

std::string UCRegisterDoneController::doneStatement() const { return UCText("You can login by the following method:"); }

std::string UCRegisterDoneController::statementContent() const {
    return fnd::format(UCText("%@+new password of Halvern"), {ucaccount::loginWays({phoneNumber_, userName_})});
}

std::vector<std::string> UCRegisterDoneController::titlesOfUCStepProgressView(UCStepProgressView&) {
    return uclook::registrationSteps();
}

void UCRegisterDoneController::btnConfirmClick() { goBackAfterUCStepDone(); }
