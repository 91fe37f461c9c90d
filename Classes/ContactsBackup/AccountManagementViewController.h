#pragma once
// The backup's account screen: log in or out, and register or change the password, through the
// account centre's screens.
#include <memory>
#include <string>

#include "UI/TableView.h"
#include "UI/ViewController.h"

class AccountManagementViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 58;

    AccountManagementViewController();
    ~AccountManagementViewController() override;
    std::string className() const override { return "AccountManagementViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    // Logged in with a known account name.
    static bool isLoggedIn();
    void logout();
    void changePassword();
    void registrAccount();

    ui::TableView& table() const { return *tableView_; }
    // Set only by the older button row.
    bool login = false;

private:
    std::shared_ptr<ui::TableView> tableView_;
};
