#pragma once
// The home panel's entries for the modules this build holds; the rest stay empty until their
// module fills them.
struct MainPanelModules;

void wirePanelModules(MainPanelModules& modules);
