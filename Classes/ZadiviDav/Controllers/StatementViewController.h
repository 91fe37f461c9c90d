#pragma once
// The vault's software agreement: agreed to (with the experience-plan choice) before entering the
// vault, or read from the settings.
#include <memory>

#include "ZadiviDav/Controllers/BasicViewController.h"

class StatementView;

class StatementViewController : public BasicViewController {
public:
    StatementViewController();
    std::string className() const override { return "StatementViewController"; }

    bool fromSetting() const { return fromSetting_; }
    void setFromSetting(bool reading) { fromSetting_ = reading; }
    StatementView& statementView();

    // The agreement text of the bundle's "AppTextContent" list, empty when it cannot be read.
    static std::string agreementText();

    void loadView() override;
    void viewDidLoad() override;
    void btnAgreeClick();
    void btnCheckBoxClick();
    void goToNextPage();
    void gotoPrePage();

private:
    void showCheckBox();
    std::shared_ptr<StatementView> statementv_;
    bool fromSetting_ = false;
};
