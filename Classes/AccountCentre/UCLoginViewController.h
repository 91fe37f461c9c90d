#pragma once
// The login screen: account and password, show-password and auto-login boxes, "Log In" and the
// way to registration; the reset button on the bar. A login records the account login state and
// leads to the activation tour (a legacy account), the user-name screen (no name of its own) or
// back to the return screen. Wrong passwords count down the tries left for the typed name.
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCListViewController.h"
#include "UI/AlertView.h"

namespace ui {
class Button;
class ScrollView;
class TableView;
}  // namespace ui
class CheckBoxButton;

class UCLoginViewController : public UCListViewController, public ui::AlertViewDelegate {
public:
    static constexpr int kLoginTag = 1026;
    static constexpr int kRegisterTag = 1025;
    static constexpr int kWrongPasswordAlertTag = 1080;

    UCLoginViewController();
    ~UCLoginViewController() override;
    std::string className() const override { return "UCLoginViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::vector<std::string> arrayTxtfIndicators() const override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    void buttonTouchUpInside(ui::Button& button);
    void btnAutoLoginClick();
    void btnShowClick();
    void getPassword();
    void loginNow();
    void modifyUserName();
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;
    void keyboardWillShow(const fnd::Notification& notification) override;
    void keyboardWillHide(const fnd::Notification& notification) override;

    ui::TableView& table() const { return *tv_; }
    CheckBoxButton& autoLoginBox() const { return *btnAutoLogin_; }
    CheckBoxButton& showPasswordBox() const { return *btnShow_; }

private:
    void loggedIn(const fnd::Value& reply, const std::string& account, const std::string& digest);
    void loginFailed(const UCReply& reply, const std::string& account);
    void dressPasswordField();

    std::shared_ptr<ui::ScrollView> sv_;
    std::shared_ptr<ui::TableView> tv_;
    std::shared_ptr<CheckBoxButton> btnAutoLogin_, btnShow_;
};
