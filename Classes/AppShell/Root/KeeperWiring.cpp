#include "AppShell/Root/KeeperWiring.h"

#include "PasswordKeeper/DataManager.h"

void wireKeeper(HalvernAppDelegate::KeeperHooks& hooks) {
    // `isStartScreen` stays empty until the keeper's screens are part of the app: nothing can
    // then be popped, while the password in memory is still forgotten.
    hooks.canReturn = [] {
        return DataManager::getAppPasswordUpdateStatus() != 1 && !DataManager::sharedDataManager().isUpgrading();
    };
    hooks.idleTime = [] { return DataManager::sharedDataManager().getAutoLockScreenTime(); };
    hooks.clearInputPwd = [] { DataManager::sharedDataManager().clearInputPwd(); };
    hooks.canStartUpdate = [] { DataManager::sharedDataManager().canStartUpdate(); };
}
