#include "CallIntercepter/UIDevice+Lock.h"

#include "Device/ScreenLock.h"

bool isScreenLocked() {
    const dev::ScreenLock& s = dev::ScreenLock::shared();
    return s.available() && s.isLocked();
}

bool unlockDevice() {
    if (!isScreenLocked()) return false;
    dev::ScreenLock::shared().requestUnlock();
    return true;
}

bool lockDevice() {
    dev::ScreenLock& s = dev::ScreenLock::shared();
    if (!s.available() || s.isLocked()) return false;
    s.requestLock();
    return true;
}
