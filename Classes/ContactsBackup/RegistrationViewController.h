#pragma once
// The older registration screen of the backup: a phone number and a password given twice,
// registered with the backup service's first-generation action; a registration logs in.
#include <memory>
#include <string>

#include "ContactsBackup/BackupFormViewController.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"

class ContactsCustomTableViewCell;
struct Response;

class RegistrationViewController : public BackupFormViewController,
                                   public ui::TableViewDataSource,
                                   public ui::AlertViewDelegate {
public:
    RegistrationViewController();
    ~RegistrationViewController() override;
    std::string className() const override { return "RegistrationViewController"; }

    // Where a registration returns; none means the first backup home on the stack. Not kept alive.
    void setBackViewControllerAfterSucess(std::weak_ptr<ui::ViewController> screen) {
        backViewControllerAfterSucess_ = std::move(screen);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void registerAccount();

    ui::TextField& phoneNumber() const;
    ui::TextField& password() const;
    ui::TextField& confirm() const;

private:
    void registered(const std::string& phone, const std::string& digest);

    std::shared_ptr<ContactsCustomTableViewCell> rows_[3];
    std::shared_ptr<ui::TableViewCell> cells_[3];
    std::shared_ptr<ui::TableView> form_;
    std::weak_ptr<ui::ViewController> backViewControllerAfterSucess_;
};
