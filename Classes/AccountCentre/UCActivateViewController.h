#pragma once
// The activation form. Step 0 takes and checks the phone number, asks the service whether a
// central account already uses it and has a code sent; step 1 takes the code and the mode: bind to
// an existing central account (its name and password) or activate and register.
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCActivation.h"
#include "AccountCentre/UCStepViewController.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"

class UCActivateViewController : public UCStepViewController,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate {
public:
    enum Mode { kModeNone = 0, kModeBind = 1, kModeActivate = 2 };
    static constexpr int kModeButtonTag = 2001;

    UCActivateViewController();
    ~UCActivateViewController() override;
    std::string className() const override { return "UCActivateViewController"; }

    void setPhoneNumber(std::string phone) { account_.phoneNumber = std::move(phone); }
    void setOldUser(std::string user) { account_.oldUser = std::move(user); }
    void setOldPwd(std::string pwd) { account_.oldPwd = std::move(pwd); }
    const ucactivation::LegacyAccount& legacyAccount() const { return account_; }
    int activateMode() const { return activateMode_; }
    // Switches the mode and rebuilds the form, keeping the code typed so far.
    void setActivateMode(int mode);
    const std::string& smsCode() const { return smsCode_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::vector<std::string> arrayTxtfIndicators() const override;
    std::string stepIndicator() const override;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void layoutStepView() override;
    void btnTouchUpInside(ui::Button& button) override;

    void checkHandy();
    void btnTypeClick();
    void activateAccount();
    void retrieveSmsCodeBtnClick();
    void btnJumpClick();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    ui::ActionSheet* modeSheet() const { return modeSheet_.get(); }

protected:
    std::size_t indicatorIndex(ui::IndexPath indexPath) const override;
    double formTableHeight() const override;

private:
    void phoneChecked(const std::string& phone, const fnd::Value& centralAccount);

    ucactivation::LegacyAccount account_;
    int activateMode_ = kModeNone;
    std::string smsCode_;
    std::shared_ptr<ui::ActionSheet> modeSheet_;
};
