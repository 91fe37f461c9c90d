/*
 * Opens the login screen on top of the calling screen, passing it a weak reference to the caller
 * as the way back.
 */
#include "ContactsBackup/ViewController+BackupLogin.h"

#include "AccountCentre/UCLoginViewController.h"
#include "UI/NavigationController.h"

void goToBackupLogin(ui::ViewController& caller) {
    ui::NavigationController* nav = caller.navigationController();
    if (!nav) return;
    auto login = std::make_shared<UCLoginViewController>();
    login->setRetVc(caller.weak_from_this());
    nav->pushViewController(login, true);
}
