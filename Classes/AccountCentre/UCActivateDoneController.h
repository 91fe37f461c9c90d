#pragma once
// The last page of activation: how the user logs in from now on.
#include <string>
#include <vector>

#include "AccountCentre/UCStepDoneViewController.h"

class UCActivateDoneController : public UCStepDoneViewController {
public:
    // Bound to a central account; registered with the name step skipped; registered with a name.
    enum Type { kBound = 0, kRegisteredWithoutName = 1, kRegisteredWithName = 2 };

    UCActivateDoneController();
    std::string className() const override { return "UCActivateDoneController"; }

    int activateType() const { return activateType_; }
    void setActivateType(int type) { activateType_ = type; }
    void setPhoneNumber(std::string phone) { phoneNumber_ = std::move(phone); }
    void setUserName(std::string name) { userName_ = std::move(name); }
    void setEmailAddress(std::string email) { emailAddress_ = std::move(email); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string doneTitle() const override;
    std::string doneStatement() const override;
    // The number, name and e-mail address, those not empty, joined by "/": with the central
    // account's password after a binding, with the old password after a registration.
    std::string statementContent() const override;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    void btnConfirmClick();

private:
    int activateType_ = kBound;
    std::string phoneNumber_, userName_, emailAddress_;
};
