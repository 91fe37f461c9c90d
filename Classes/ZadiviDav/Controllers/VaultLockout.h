#pragma once
// The vault's lockout, shared by the login and the password-reset screens. With the lockout switch
// on the data layer reports a maximum of 10; the vault is locked while the wrong passwords or the
// wrong security answers stand at that maximum and no more than 24 hours have passed since the lock
// began. The counts and the moment live in the data layer, so a lock outlasts the screen and the app.
#include <functional>
#include <string>

#include "Foundation/Value.h"

class SafeBoxDataProvider;

struct VaultLockout {
    static constexpr double kLockSeconds = 86400;

    int maximum = 0;
    int wrongPasswords = 0;
    int wrongAnswers = 0;
    double elapsed = 0;  // seconds since the lock began

    // The state now. A lock moment later than now (the clock was set back) counts as now; the
    // stored moment stays as it is.
    static VaultLockout current(SafeBoxDataProvider& data);

    bool isLocked() const;
    // The reset screen's rule: the wrong answers alone.
    bool answersLocked() const;
    double remaining() const { return kLockSeconds - elapsed; }
    // Ends a lock whose time is over (or that never was): each count that reached the maximum goes
    // back to 0 and the lock moment is cleared.
    // The reset screen clears the wrong answers only.
    static void clearReachedCounts(SafeBoxDataProvider& data, bool passwordsToo = true);

    // A locked screen's way back: runs `unlock` on the main loop when the lock's time is over (at
    // once when it is), in place of any such call `owner` had waiting. cancelUnlock drops it.
    static void scheduleUnlock(SafeBoxDataProvider& data, const void* owner, std::function<void()> unlock);
    static void cancelUnlock(const void* owner);

    // What the still-locked alert says for `remaining` seconds: hours and minutes from an hour up,
    // else minutes, at least 1.
    static std::string remainingText(double remaining);
};
