/*
 * Fills the keeper's hooks with closures that ask the password keeper's data manager, or test a
 * screen's type, each time they are called, so the answers follow its current state.
 */
#include "App/KeeperWiring.h"

#include "PasswordKeeper/Controllers/PCStartViewController.h"
#include "PasswordKeeper/DataManager.h"

void wireKeeper(HalvernAppDelegate::KeeperHooks& hooks) {
    hooks.isStartScreen = [](const ui::ViewController& vc) { return dynamic_cast<const PCStartViewController*>(&vc) != nullptr; };
    hooks.canReturn = [] {
        // The status is tested first; when it is 1 the shared manager is not asked.
        return DataManager::getAppPasswordUpdateStatus() != 1 && !DataManager::sharedDataManager().isUpgrading();
    };
    hooks.idleTime = [] { return DataManager::sharedDataManager().getAutoLockScreenTime(); };
    hooks.clearInputPwd = [] { DataManager::sharedDataManager().clearInputPwd(); };
    hooks.canStartUpdate = [] { DataManager::sharedDataManager().canStartUpdate(); };
}
