#pragma once
// The older login screen of the backup: phone number and password against the backup service's
// first-generation login, a switch that keeps the login over restarts, and the ways to
// registration and to a new password by text message. Wrong passwords count down the tries left
// for the typed phone.
#include <memory>
#include <string>

#include "ContactsBackup/BackupFormViewController.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"

class ContactsCustomTableViewCell;
class CustomSwitchCell;
struct Response;

class LoginViewController : public BackupFormViewController,
                            public ui::TableViewDataSource,
                            public ui::AlertViewDelegate {
public:
    static constexpr int kRegisterTag = 1025;
    static constexpr int kLoginTag = 1026;
    static constexpr int kResetPasswordAlertTag = 1080;
    static constexpr int kRetryAlertTag = 1081;

    LoginViewController();
    ~LoginViewController() override;
    std::string className() const override { return "LoginViewController"; }

    // Where a login returns; none means the first backup home on the stack. Not kept alive.
    void setBackViewControllerAfterSucess(std::weak_ptr<ui::ViewController> screen) {
        backViewControllerAfterSucess_ = std::move(screen);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void buttonTouchUpInside(int tag);
    void login();
    void fetchPassword();

    ui::TextField& phoneNumber() const;
    ui::TextField& password() const;
    CustomSwitchCell& autoLoginSwitch() const { return *autoLoginSwitch_; }
    ui::AlertView* alert() const { return alert_.get(); }

private:
    void loggedIn(const std::string& phone, const std::string& digest);
    void loginFailed(const std::optional<Response>& reply, const std::string& phone);
    void showAlert(const std::string& message, const std::string& cancel, const std::string& other, int tag);

    std::shared_ptr<ui::TableView> form_;
    std::shared_ptr<ContactsCustomTableViewCell> phoneRow_, passwordRow_;
    std::shared_ptr<CustomSwitchCell> autoLoginSwitch_;
    std::shared_ptr<ui::TableViewCell> cells_[3];
    std::shared_ptr<ui::AlertView> alert_;
    std::weak_ptr<ui::ViewController> backViewControllerAfterSucess_;
};
