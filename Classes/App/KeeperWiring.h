#pragma once
// What the password keeper answers the application delegate.
#include "App/HalvernAppDelegate.h"

void wireKeeper(HalvernAppDelegate::KeeperHooks& hooks);
