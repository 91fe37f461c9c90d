#pragma once
// The last page of setting a vault password: what to remember, and "I remember it", which opens the
// door into the vault (first registration and reset) or returns to the vault (a change).
#include <memory>
#include <string>

#include "ZadiviDav/Controllers/BasicViewController.h"

class SBRegisterDoneView;

class SBRegisterDoneViewController : public BasicViewController {
public:
    SBRegisterDoneViewController();
    ~SBRegisterDoneViewController() override;
    std::string className() const override { return "SBRegisterDoneViewController"; }

    int registerType() const { return registerType_; }
    void setRegisterType(int type) { registerType_ = type; }
    ui::ViewController* parentController() const { return parentController_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }

    SBRegisterDoneView& doneView();

    void loadView() override;
    void viewDidLoad() override;
    void btnConfirmClick();

private:
    std::shared_ptr<SBRegisterDoneView> donev_;
    int registerType_ = 0;
    bool comfirmClicked_ = false;
    ui::ViewController* parentController_ = nullptr;
};
