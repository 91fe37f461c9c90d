#include "ContactsBackup/AccountManagementOlder.h"

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/LoginViewController.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/ViewController.h"

AccountManagementOlder::AccountManagementOlder(ui::ViewController& screen) : screen_(&screen) {}

AccountManagementOlder::~AccountManagementOlder() {
    if (alert_) alert_->setDelegate(nullptr);
}

void AccountManagementOlder::showLoginAndRegistation() {
    const bool loggedIn = Configuration::hasKey(AccountLoginState::kLoginPassWord);
    ui::View& view = *screen_->view();
    std::vector<std::shared_ptr<ui::View>> old;
    for (const auto& v : view.subviews())
        if (dynamic_cast<ui::Button*>(v.get())) old.push_back(v);
    for (const auto& v : old) v->removeFromSuperview();

    auto first = backupolder::makeActionButton(ui::Rect(20, 274, 280, 50), olderText(loggedIn ? "logout" : "login"));
    first->setTag(loggedIn ? kLogoutButtonTag : kLoginButtonTag);
    first->addTarget(this, [this] { loginButtonTouchUpInside(); }, ui::ControlEventTouchUpInside);
    auto second = backupolder::makeActionButton(ui::Rect(20, 340, 280, 50),
                                                olderText(loggedIn ? "change password" : "new contact"));
    second->addTarget(this, [this, loggedIn] {
        if (auto& action = loggedIn ? changePassword : registrAccount) action();
    }, ui::ControlEventTouchUpInside);
    view.addSubview(first);
    view.addSubview(second);
    // The whole row sits 44 points higher, under the bar.
    for (const auto& v : view.subviews())
        if (dynamic_cast<ui::Button*>(v.get())) {
            ui::Rect f = v->frame();
            f.origin.y -= 44;
            v->setFrame(f);
        }
}

void AccountManagementOlder::loginButtonTouchUpInside() {
    if (Configuration::hasKey(AccountLoginState::kLoginPassWord)) {
        if (alert_) alert_->setDelegate(nullptr);
        alert_ = std::make_shared<ui::AlertView>(olderText("Velto Contact Alert"), olderText("Do you confrim logout?"), this,
                                                 olderText("Cancel"), std::vector<std::string>{olderText("Confirm")});
        alert_->show();
    } else if (auto* nav = screen_->navigationController()) {
        nav->pushViewController(std::make_shared<LoginViewController>(), true);
    }
}

void AccountManagementOlder::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert == alert_.get() && buttonIndex == alert.firstOtherButtonIndex() && logout) logout();
}
