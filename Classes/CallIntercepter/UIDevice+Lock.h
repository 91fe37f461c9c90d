#pragma once
// The screen lock of the device. Where the system's lock services are missing every operation
// answers false and nothing happens.

// Whether the screen is locked.
bool isScreenLocked();
// Asks the system to unlock a locked screen; true when the screen was locked.
bool unlockDevice();
// Asks the system to lock an unlocked screen; true when the screen was unlocked.
bool lockDevice();
