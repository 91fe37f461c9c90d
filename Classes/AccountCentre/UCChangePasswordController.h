#pragma once
// Changing the logged-in account's password, given the old one. A legacy account that is not yet
// activated changes it with the backup service, through a hook the composition root fills (the
// backup client is not this module's); every other account with the account service.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCListViewController.h"

namespace ui {
class Button;
class ScrollView;
class TableView;
}  // namespace ui

class UCChangePasswordController : public UCListViewController {
public:
    // The backup service's change for a legacy account: account name, lower-case digests of the
    // old and the new password; its reply as the account service's ("errno" the backup service's
    // code, "errmsg" its text), nothing for no reply. Unset: no reply.
    using LegacyPasswordChange =
        std::function<UCReply(const std::string& user, const std::string& oldPass, const std::string& newPass)>;
    static LegacyPasswordChange& legacyPasswordChange();

    static constexpr double kDoneDelay = 1.5;

    UCChangePasswordController();
    ~UCChangePasswordController() override;
    std::string className() const override { return "UCChangePasswordController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::vector<std::string> arrayTxtfIndicators() const override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;

    // Checks the fields and sends the change.
    void buttonTouchUpInside();
    // After the success notice: the overlay goes and the flow ends.
    void changeDone();

    ui::TableView& table() const { return *tv_; }
    ui::ScrollView& scrollView() const { return *sv_; }

private:
    void changed(const UCReply& reply, bool legacy, const std::string& newDigest);

    std::shared_ptr<ui::ScrollView> sv_;
    std::shared_ptr<ui::TableView> tv_;
    std::shared_ptr<ui::Button> btnSubmit_;
};
