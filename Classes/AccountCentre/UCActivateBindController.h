#pragma once
// The binding form, for a phone number that already belongs to a central account: the code, and
// that account's name (prefilled and locked) and password, binding the legacy account to it.
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCActivation.h"
#include "AccountCentre/UCStepViewController.h"

class UCActivateBindController : public UCStepViewController {
public:
    UCActivateBindController();
    ~UCActivateBindController() override;
    std::string className() const override { return "UCActivateBindController"; }

    // The status reply's central-account record: "username", "loginemail", "secmobile".
    void setDictStatus(fnd::Value record) { dictStatus_ = std::move(record); }
    void setLegacyAccount(ucactivation::LegacyAccount account) { account_ = std::move(account); }
    const ucactivation::LegacyAccount& legacyAccount() const { return account_; }
    // The name to log in with: the e-mail address, else a user name of its own, else the phone.
    std::string getVeltoAccount() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::vector<std::string> arrayTxtfIndicators() const override;
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void btnTouchUpInside(ui::Button& button) override;

    void activateAccount();
    void retrieveSmsCodeBtnClick();

protected:
    std::size_t indicatorIndex(ui::IndexPath indexPath) const override;
    double formTableHeight() const override;

private:
    fnd::Value dictStatus_;
    ucactivation::LegacyAccount account_;
};
