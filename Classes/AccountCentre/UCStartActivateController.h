#pragma once
// The activation tour: one page of pictures that explains moving a legacy account to the central
// account service, with "Activate now" and, where it may be put off, "Next time".
#include <memory>
#include <string>

#include "AccountCentre/UCBasicViewController.h"

namespace ui {
class Button;
}

class UCStartActivateController : public UCBasicViewController {
public:
    static constexpr int kPictures = 7;

    UCStartActivateController();
    ~UCStartActivateController() override;
    std::string className() const override { return "UCStartActivateController"; }

    void setOldUser(std::string user) { oldUser_ = std::move(user); }
    void setOldPwd(std::string pwd) { oldPwd_ = std::move(pwd); }
    const std::string& oldUser() const { return oldUser_; }
    const std::string& oldPwd() const { return oldPwd_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void btnActivateClick();
    // Pushes the phone step of the activation form.
    void goNextPage();
    // Back one screen when activation may not be put off, else out of the account centre.
    void btnNextTimeClick();

    ui::Button& activateButton() const { return *btnActivate_; }
    // Null when activation may not be put off.
    ui::Button* nextTimeButton() const { return btnNextTime_.get(); }

private:
    std::string oldUser_, oldPwd_;
    std::shared_ptr<ui::Button> btnActivate_, btnNextTime_;
};
