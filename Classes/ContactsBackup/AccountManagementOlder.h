#pragma once
// The button row of the account management screen's older layout: log in or out, and register or
// change the password, by whether a password digest is stored.
#include <functional>
#include <memory>

#include "UI/AlertView.h"

namespace ui {
class View;
class ViewController;
}  // namespace ui

class AccountManagementOlder : public ui::AlertViewDelegate {
public:
    static constexpr int kLogoutButtonTag = 1000;
    static constexpr int kLoginButtonTag = 1001;

    // `screen` is the account management screen that holds this object; it must outlive it.
    explicit AccountManagementOlder(ui::ViewController& screen);
    ~AccountManagementOlder() override;

    // The screen's own actions: its logout, password change and registration.
    std::function<void()> logout;
    std::function<void()> changePassword;
    std::function<void()> registrAccount;

    // Replaces every button of the screen's view with the two buttons of the login state.
    void showLoginAndRegistation();
    void loginButtonTouchUpInside();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    ui::ViewController* screen_;
    std::shared_ptr<ui::AlertView> alert_;
};
