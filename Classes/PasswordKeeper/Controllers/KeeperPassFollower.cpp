/*
 * Subscribes a screen to two independent groups of notifications and forwards each one to a
 * virtual method of the subclass. The addresses of two char members serve as the observer keys, so
 * one group can be dropped without touching the other; their values are not used.
 */
#include "PasswordKeeper/Controllers/KeeperPassFollower.h"

#include "Foundation/NotificationCenter.h"
#include "PasswordKeeper/DataManager.h"
#include "UI/Application.h"

// The observer blocks capture a bare `this`, so both groups must be gone before the object is.
KeeperPassFollower::~KeeperPassFollower() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.removeObserversFor(&passObservers_);
    center.removeObserversFor(&activationObservers_);
}

void KeeperPassFollower::observePass(bool on) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Removing first makes a repeated observePass(true) harmless: each event still arrives once,
    // not twice.
    center.removeObserversFor(&passObservers_);
    if (!on) return;
    center.addObserverFor(&passObservers_, DataManager::kUpdateAllUserInfosDone, nullptr,
                          [this](const fnd::Notification&) { updateAllUserInfosDone(); });
    center.addObserverFor(&passObservers_, DataManager::kUpdateAllUserInfosFailed, nullptr,
                          [this](const fnd::Notification&) { updateAllUserInfosFailed(); });
}

void KeeperPassFollower::observeActivation(bool on) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.removeObserversFor(&activationObservers_);
    if (!on) return;
    center.addObserverFor(&activationObservers_, ui::ApplicationWillResignActiveNotification, nullptr,
                          [this](const fnd::Notification&) { applicationWillResignActive(); });
    center.addObserverFor(&activationObservers_, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { applicationDidBecomeActive(); });
}
