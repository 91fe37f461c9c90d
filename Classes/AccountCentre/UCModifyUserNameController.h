#pragma once
// The user-name step: the middle step of registration (type 1) and of activation (type 0), and on
// its own (type 2) for an account found without a name of its own. The name may be skipped.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountCentre/UCStepViewController.h"
#include "UI/AlertView.h"

class UCModifyUserNameController : public UCStepViewController, public ui::AlertViewDelegate {
public:
    enum Type { kActivation = 0, kRegistration = 1, kSetOnItsOwn = 2 };

    UCModifyUserNameController();
    ~UCModifyUserNameController() override;
    std::string className() const override { return "UCModifyUserNameController"; }

    int modifyUserType() const { return modifyUserType_; }
    void setModifyUserType(int type) { modifyUserType_ = type; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string phone) { phoneNumber_ = std::move(phone); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::vector<std::string> arrayTxtfIndicators() const override;
    std::string stepIndicator() const override;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    // Checks the name and sets it.
    void btnTouchUpInside(ui::Button& button) override;

    // The message of a user-name check's result (FormatterCheck::validUserName); none for 0.
    static std::optional<std::string> mapErrorMsgWithUserNameErrorCode(int code);
    void btnJumpClick();
    void goNextPageWithRegisterType(int registerType, const std::string& userName);
    void goNextPageWithActivateType(int activateType, const std::string& userName);
    void goBack();
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    void nameSet(const std::string& name);

    int modifyUserType_ = kSetOnItsOwn;
    std::string phoneNumber_;
};
