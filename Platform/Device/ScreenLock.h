#pragma once
// The phone's lock screen, simulated. The app reads whether the screen is locked and may ask the
// system to unlock it (the call alert does, so that it can be seen). The simulated phone has no
// passcode: an unlock request unlocks at once. The simulator and tests lock the screen and can
// make the system's lock services unavailable, as on systems that do not offer them.
namespace dev {

class ScreenLock {
public:
    static ScreenLock& shared();

    // The app's side. While the services are unavailable nothing is locked or unlocked.
    bool available() const;
    bool isLocked() const;
    void requestUnlock();
    void requestLock();

    // The simulation's side.
    void setLocked(bool locked);
    void setAvailable(bool available);
    // How many unlock requests the app has made since the last reset.
    int unlockRequests() const;
    // Unlocked, available, no requests (also at every new sandbox).
    void resetSimulation();

private:
    ScreenLock() = default;
    struct State;
    State& state() const;
};

}  // namespace dev
