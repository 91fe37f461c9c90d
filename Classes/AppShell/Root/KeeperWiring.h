#pragma once
// What the password keeper answers the application delegate.
#include "AppShell/Root/HalvernAppDelegate.h"

void wireKeeper(HalvernAppDelegate::KeeperHooks& hooks);
