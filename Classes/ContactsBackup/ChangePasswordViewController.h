#pragma once
// The older password change of the backup account: the old password and the new one twice, sent as
// digests with the stored account; a change keeps the new digest and returns to the backup home.
#include <memory>
#include <string>

#include "ContactsBackup/BackupFormViewController.h"

class ContactsCustomTableViewCell;

class ChangePasswordViewController : public BackupFormViewController {
public:
    ChangePasswordViewController();
    ~ChangePasswordViewController() override;
    std::string className() const override { return "ChangePasswordViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void submit();

    ui::TextField& oldpassword() const;
    ui::TextField& password() const;
    ui::TextField& confirm() const;
    ContactsCustomTableViewCell& row(int index) const { return *rows_[index]; }

private:
    std::shared_ptr<ContactsCustomTableViewCell> rows_[3];
};
