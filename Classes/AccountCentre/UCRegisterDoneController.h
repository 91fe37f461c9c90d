#pragma once
// The last page of registration: how the user logs in from now on.
#include <string>
#include <vector>

#include "AccountCentre/UCStepDoneViewController.h"

class UCRegisterDoneController : public UCStepDoneViewController {
public:
    UCRegisterDoneController();
    std::string className() const override { return "UCRegisterDoneController"; }

    // 1 the user name was set, 0 it was skipped; kept, the page does not change with it.
    int registerType() const { return registerType_; }
    void setRegisterType(int type) { registerType_ = type; }
    void setPhoneNumber(std::string phone) { phoneNumber_ = std::move(phone); }
    void setUserName(std::string name) { userName_ = std::move(name); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string doneTitle() const override;
    std::string doneStatement() const override;
    // The number and the name, those not empty, joined by "/", in "%@+new password of Halvern".
    std::string statementContent() const override;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    void btnConfirmClick();

private:
    int registerType_ = 0;
    std::string phoneNumber_, userName_;
};
