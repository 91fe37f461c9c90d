#include "HomePanel/HomePanelSettings.h"

#include <mutex>

#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "UI/Application.h"

fnd::Value homePanelSetting(std::string_view key) {
    const std::string path = fnd::Bundle::main().pathForResource("HomePanel", "plist");
    if (path.empty()) return {};
    auto v = fnd::plist::readFile(path);
    if (!v || !v->isDictionary()) return {};
    const auto& d = v->asDictionary();
    auto it = d.find(key);
    return it == d.end() ? fnd::Value{} : it->second;
}

std::string homePanelSettingString(std::string_view key) {
    auto v = homePanelSetting(key);
    return v.isString() ? v.asString() : std::string();
}

std::string homeText(std::string_view key) { return fnd::localizedString(key); }

std::string appStoreURL(const std::string& appId) {
    std::string host = homePanelSettingString("AppStoreHost");
    if (host.empty()) host = "https://itunes.apple.com";
    while (!host.empty() && host.back() == '/') host.pop_back();
    std::string id;
    for (char c : appId)
        if (c >= '0' && c <= '9') id += c;  // store ids are digits; nothing else reaches the query
    return host + "/WebObjects/MZStore.woa/wa/viewSoftware?id=" + id + "&mt=8";
}

std::string companionURL(std::string_view schemeKey) { return homePanelSettingString(schemeKey) + "://"; }

bool canOpenCompanion(std::string_view schemeKey) {
    const std::string scheme = homePanelSettingString(schemeKey);
    if (scheme.empty()) return false;
    return ui::Application::sharedApplication().canOpenURL(scheme + "://");
}
