/*
 * Works out from the stored counts and lock moment whether the vault is locked, and for how long.
 * The current state is a snapshot: its elapsed time does not advance, so callers take a new one
 * for each decision. Waiting screens are woken by a delayed call on the main run loop, kept per
 * owner.
 */
#include "ZadiviDav/Controllers/VaultLockout.h"

#include <algorithm>

#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace {
// Scheduling and cancelling must use the same key, as the owner and this key together find the
// waiting call.
constexpr const char* kUnlock = "enableLogin";
}  // namespace

VaultLockout VaultLockout::current(SafeBoxDataProvider& data) {
    VaultLockout l;
    l.maximum = data.getMaxWrongLoginPasswordTimes();
    l.wrongPasswords = data.getWrongLoginPasswordTimes();
    l.wrongAnswers = data.getPasswordErrTimes();
    const fnd::Date now = fnd::Clock::now();
    const fnd::Date began = data.getLockKeyboardTime();
    // A lock moment still to come (the clock was set back) counts from now, here only: stored
    // earlier, it would end the lock early once the clock is put right.
    l.elapsed = std::max(0.0, now.since(began));
    return l;
}

// A maximum below 1 means no lock; without that test, 0 wrong tries would equal a maximum of 0 and
// lock the vault.
bool VaultLockout::isLocked() const {
    return maximum >= 1 && (wrongPasswords == maximum || wrongAnswers == maximum) && elapsed <= kLockSeconds;
}

bool VaultLockout::answersLocked() const { return maximum >= 1 && wrongAnswers == maximum && elapsed <= kLockSeconds; }

// Counts below the maximum are kept: with a maximum of 10, 10 wrong passwords and 4 wrong answers,
// the passwords go to 0 and the 4 stays. The lock moment is cleared only if a count was reset.
void VaultLockout::clearReachedCounts(SafeBoxDataProvider& data, bool passwordsToo) {
    const int m = data.getMaxWrongLoginPasswordTimes();
    if (m < 1) return;
    const bool passwords = passwordsToo && data.getWrongLoginPasswordTimes() >= m;
    const bool answers = data.getPasswordErrTimes() >= m;
    if (!passwords && !answers) return;
    if (passwords) data.updateWrongLoginPasswordTimes(0);
    if (answers) data.setPasswordErrTimes(0);
    data.setLockKeyboardTimeWithDate(std::nullopt);
}

// Fractions are cut off: 5400.9 seconds become 1 hour 30 minutes, and 45 seconds come to 0
// minutes, shown as 1.
std::string VaultLockout::remainingText(double remaining) {
    const long r = long(remaining);
    const long hours = r / 3600;
    const long minutes = (r - hours * 3600) / 60;
    if (hours >= 1)
        return fnd::format(fnd::localizedString("You can not access the protected data in 24 hours\uFF0C you can use it after "
                                                "%d hours %d minutes"),
                           {hours, minutes});
    return fnd::format(fnd::localizedString("You can not access the protected data in 24 hours\uFF0C you can use it after "
                                            "%d minutes"),
                       {minutes == 0 ? 1L : minutes});
}

// Looks at the time alone, not at the counts, so the caller decides whether there is a lock. With
// no time left, `unlock` runs before this returns.
void VaultLockout::scheduleUnlock(SafeBoxDataProvider& data, const void* owner, std::function<void()> unlock) {
    cancelUnlock(owner);
    const double left = current(data).remaining();
    if (left > 0)
        fnd::RunLoop::main().performAfter(owner, kUnlock, left, std::move(unlock));
    else
        unlock();
}

// An owner whose `unlock` uses it must call this before it goes away.
void VaultLockout::cancelUnlock(const void* owner) { fnd::RunLoop::main().cancelPerforms(owner, kUnlock); }
