#pragma once
// Registration of an account by phone number, its first step in two screens of this one class:
// the number and the password (checked, then a text-message code is asked for), and the code
// (which registers the account and leads to the user name).
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCStepViewController.h"

class UCRegisterViewController : public UCStepViewController {
public:
    UCRegisterViewController();
    ~UCRegisterViewController() override;
    std::string className() const override { return "UCRegisterViewController"; }

    bool isCheckingSmsCodeStep() const { return isCheckingSmsCodeStep_; }
    void setIsCheckingSmsCodeStep(bool b) { isCheckingSmsCodeStep_ = b; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string phone) { phoneNumber_ = std::move(phone); }
    // The chosen password's MD5 as 32 upper-case hexadecimal digits.
    const std::string& pwd() const { return pwd_; }
    void setPwd(std::string pwd) { pwd_ = std::move(pwd); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::vector<std::string> arrayTxtfIndicators() const override;
    std::string stepIndicator() const override;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void btnTouchUpInside(ui::Button& button) override;

    void invalidatePhone();
    void doRegister();
    void retrieveSmsCodeBtnClick();

private:
    bool isCheckingSmsCodeStep_ = false;
    std::string phoneNumber_, pwd_;
};
