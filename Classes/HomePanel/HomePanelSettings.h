#pragma once
// The panel's bundle values (companion application schemes and store ids, the store host, the
// feedback address) from HomePanel.plist, and its texts from the HomePanel string table.
#include <string>
#include <string_view>

#include "Foundation/Value.h"

fnd::Value homePanelSetting(std::string_view key);
std::string homePanelSettingString(std::string_view key);
// The localised text of a key (fnd::localizedString).
std::string homeText(std::string_view key);
// The App Store page of an application id: <store host>/WebObjects/MZStore.woa/wa/viewSoftware?id=..&mt=8
std::string appStoreURL(const std::string& appId);
// The system can open the application behind the URL scheme stored under `schemeKey`.
bool canOpenCompanion(std::string_view schemeKey);
std::string companionURL(std::string_view schemeKey);
