#pragma once
// The older screen that asks the backup service to text a new password to a registered phone.
#include <memory>
#include <string>

#include "ContactsBackup/BackupFormViewController.h"
#include "UI/TableView.h"

class ContactsCustomTableViewCell;

class FetchPasswordViewController : public BackupFormViewController, public ui::TableViewDataSource {
public:
    FetchPasswordViewController();
    ~FetchPasswordViewController() override;
    std::string className() const override { return "FetchPasswordViewController"; }

    // The phone number to put in the field.
    void setPhonenumber(const std::string& phone) { phoneTxt_ = phone; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    void resetPassword();
    ui::TextField& phoneNumber() const;

private:
    std::string phoneTxt_;
    std::shared_ptr<ContactsCustomTableViewCell> phoneRow_;
    std::shared_ptr<ui::TableViewCell> cells_[2];
    std::shared_ptr<ui::TableView> form_;
};
