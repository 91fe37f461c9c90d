#pragma once
// The home panel's entries for the modules this build holds; the rest stay empty until their
// module fills them.
struct MainPanelModules;

void wirePanelModules(MainPanelModules& modules);

// The vault home list's entries (what its rows open and count).
struct VaultModules;
void wireVaultModules(VaultModules& modules);

// The device care tools' health-score facts of the other modules.
struct DeviceCareHost;
void wireDeviceCareHealth(DeviceCareHost& host);
