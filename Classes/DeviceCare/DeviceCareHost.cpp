/*
 * Holds the single host for the process, built on first use; a reset assigns a fresh one into the
 * same object, so references already taken stay valid and see the emptied entries.
 */
#include "DeviceCare/DeviceCareHost.h"

DeviceCareHost& DeviceCareHost::shared() {
    static DeviceCareHost host;
    return host;
}

void DeviceCareHost::reset() { shared() = DeviceCareHost(); }
