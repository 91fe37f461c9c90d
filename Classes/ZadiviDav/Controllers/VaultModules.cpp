/*
 * Keeps one process-wide set of module entries, created on first use.
 */
#include "ZadiviDav/Controllers/VaultModules.h"

VaultModules& VaultModules::shared() {
    static VaultModules modules;
    return modules;
}

void VaultModules::reset() { shared() = VaultModules(); }
