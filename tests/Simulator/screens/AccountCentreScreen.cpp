// A screen only the tests reach (--test-screen account-centre): the account centre's entries as
// the backup screens will offer them, before those screens exist. The app's navigation controller
// over a plain page with buttons that open the login, registration and password change (each
// returning here) and log out, and a line with the stored account.
#include <memory>

#include "AccountCentre/UCChangePasswordController.h"
#include "AccountCentre/UCLoginViewController.h"
#include "AccountCentre/UCRegisterViewController.h"
#include "AppShell/AccountLoginState.h"
#include "Simulator.h"
#include "TestScreenKit.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/ViewController.h"

namespace {

class AccountCentreScreen : public ui::ViewController {
public:
    std::string className() const override { return "AccountCentreScreen"; }

    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::whiteColor());
        addButton("Log in", 20, [this] { open<UCLoginViewController>(); });
        addButton("Register", 75, [this] { open<UCRegisterViewController>(); });
        addButton("Change password", 130, [this] { open<UCChangePasswordController>(); });
        addButton("Log out", 185, [this] {
            AccountLoginState::logout();
            showState();
        });
        status_ = std::make_shared<ui::Label>(ui::Rect(20, 240, 280, 60));
        status_->setNumberOfLines(0);
        status_->setFont(ui::Font::systemFontOfSize(15));
        status_->setTextColor(ui::Color::black());
        view()->addSubview(status_);
    }
    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        showState();
    }

private:
    template <class Screen>
    void open() {
        auto screen = std::make_shared<Screen>();
        screen->setRetVc(std::static_pointer_cast<ui::ViewController>(shared_from_this()));
        navigationController()->pushViewController(screen, true);
    }
    void addButton(const std::string& title, double y, std::function<void()> action) {
        testscreens::addButton(*view(), this, title, y, std::move(action));
    }
    void showState() {
        status_->setText(AccountLoginState::hadLogin() ? "Logged in: " + AccountLoginState::account() : "Logged out");
    }

    std::shared_ptr<ui::Label> status_;
};

const bool accountCentreScreenAdded = [] {
    Simulator::addTestScreen("account-centre", [] {
        auto nav = std::make_shared<NavigationController>(std::make_shared<AccountCentreScreen>());
        return nav;
    });
    return true;
}();

}  // namespace
