/*
 * Fills the shared done page with the activation texts and leads its confirm button to
 * goBackAfterUCStepDone. The type, phone number, user name and e-mail address must be set before
 * statementContent is read.
 */
#include "AccountCentre/UCActivateDoneController.h"

#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLook.h"
#include "Foundation/Format.h"
#include "UI/Button.h"

// Steps count from 0, so this is the third.
UCActivateDoneController::UCActivateDoneController() { setStep(2); }

void UCActivateDoneController::viewDidLoad() {
    UCStepDoneViewController::viewDidLoad();
    confirmButton().addTarget(this, [this] { btnConfirmClick(); }, ui::ControlEventTouchUpInside);
}

void UCActivateDoneController::viewWillAppear(bool animated) {
    UCStepDoneViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("Activate Velto account in three steps"));
}

std::string UCActivateDoneController::doneTitle() const { return UCText("You have activated your account"); }

std::string UCActivateDoneController::doneStatement() const { return UCText("You can login by the following method:"); }

std::string UCActivateDoneController::statementContent() const {
    // Phone "138", no name and e-mail "a@b" give "138/a@b", which takes the place of "%@" in the
    // text chosen by type.
    const std::string ways = ucaccount::loginWays({phoneNumber_, userName_, emailAddress_});
    return fnd::format(UCText(activateType_ == kBound ? "%@+Velto password" : "%@+old password of Halvern"), {ways});
}

std::vector<std::string> UCActivateDoneController::titlesOfUCStepProgressView(UCStepProgressView&) {
    return uclook::activationSteps();
}

void UCActivateDoneController::btnConfirmClick() { goBackAfterUCStepDone(); }
