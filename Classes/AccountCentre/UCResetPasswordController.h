#pragma once
// Password reset in two steps. Step 0 names the account: the service tells which phone may receive
// the code (an account named by its phone number but holding a user name or e-mail address must be
// named by those, on a second step-0 screen), or sends the user to the reset page of its web site.
// Step 1 takes the code and the new password. Every step is a new screen.
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCStepViewController.h"
#include "UI/AlertView.h"

class AttributedLabel;

class UCResetPasswordController : public UCStepViewController, public ui::AlertViewDelegate {
public:
    static constexpr int kWebsiteAlertTag = 200;
    static constexpr int kNameAccountAlertTag = 201;
    static constexpr int kDoneAlertTag = 202;
    static constexpr int kSmsCondition = 1;

    UCResetPasswordController();
    ~UCResetPasswordController() override;
    std::string className() const override { return "UCResetPasswordController"; }

    // The reset page of the account service's web site: "http://", the host of the bundle setting
    // "UserCenterWebHost", "/findpwd/".
    static std::string resetPageURL();

    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string phone) { phoneNumber_ = std::move(phone); }
    const std::string& userName() const { return userName_; }
    void setUserName(std::string name) { userName_ = std::move(name); }
    const std::string& emailAddress() const { return emailAddress_; }
    void setEmailAddress(std::string email) { emailAddress_ = std::move(email); }
    // 0 on the first screen, 2 on every screen the flow pushes; handed to the reset request.
    int accountType() const { return accountType_; }
    void setAccountType(int type) { accountType_ = type; }
    // The second step-0 screen: the account must be named by its user name or e-mail address.
    bool noAcceptMobile() const { return noAcceptMobile_; }
    void setNoAcceptMobile(bool b) { noAcceptMobile_ = b; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::vector<std::string> arrayTxtfIndicators() const override;
    std::string stepIndicator() const override;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void layoutStepView() override;
    void btnTouchUpInside(ui::Button& button) override;

    void checkAccountStatus();
    void goSecondStepOfResetWithUserName(const std::string& userName, const std::string& email, const std::string& phone);
    void goCheckUserName(const std::string& userName, const std::string& email, const std::string& phone);
    using UCWebServiceController::requestSmsCodeWithPhone;
    void requestSmsCodeWithPhone(const std::string& phone, const std::string& email, const std::string& userName,
                                 bool shouldGoToNextPage);
    void retrieveSmsCodeBtnClick();
    void resetPassword();
    // The reset page, when the system can open it.
    void openResetPage();
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // The link line under the button of step 0 (null at step 1).
    AttributedLabel* linkLabel() const { return linkLabel_.get(); }

private:
    void statusChecked(const std::string& typed, const fnd::Value& reply);
    void resetDone(const fnd::Value& reply, const std::string& passwordDigest);

    std::string phoneNumber_, userName_, emailAddress_;
    int accountType_ = 0;
    bool noAcceptMobile_ = false;
    std::shared_ptr<AttributedLabel> linkLabel_;
};
