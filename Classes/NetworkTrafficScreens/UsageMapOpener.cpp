/*
 * Chooses between the usage map and three alerts. A day without places is dealt with first, so its
 * alert appears whatever the network state. With places and a reachable network the map is pushed
 * and the function returns early; the other branches fall through to the common show at the end.
 */
#include "NetworkTrafficScreens/UsageMapOpener.h"

#include <cstdlib>
#include <string>

#include "Device/SystemVersion.h"
#include "Foundation/Bundle.h"
#include "Net/Reachability.h"
#include "NetworkTrafficScreens/ZDMapViewController.h"
#include "NetworkTraffic/URLSpeedCalcWrap.h"
#include "UI/AlertView.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"

bool systemVersionIs50() {
    const std::string v = dev::systemVersion();
    // strtod stops at the second point, so "5.0.1" also reads as 5.0, while "5.1" does not match.
    return std::strtod(v.c_str(), nullptr) == 5.0;
}

std::shared_ptr<ui::AlertView> openUsageMap(ui::NavigationController* nav, int dataType,
                                            const std::vector<TrafficAtLocation>& places,
                                            ui::AlertViewDelegate* settingsDelegate) {
    using fnd::localizedString;
    std::shared_ptr<ui::AlertView> alert;
    if (places.empty()) {
        alert = std::make_shared<ui::AlertView>(
            "", "未查询到流量使用的位置信息，\n可能当天实时监控功能未开启，\n或地图数据已清空。", nullptr,
            localizedString("I understand"));
    } else if (URLSpeedCalcWrap::sharedReachability().currentReachabilityStatus() != net::Reachability::NotReachable) {
        auto map = std::make_shared<ZDMapViewController>();
        map->setDataType(dataType);
        map->setLocationList(places);
        map->navigationItem().setHidesBackButton(true);
        // Without a navigation controller the map is dropped, and the result is null just as after
        // a push.
        if (nav) nav->pushViewController(map, true);
        return nullptr;
    } else if (systemVersionIs50()) {
        alert = std::make_shared<ui::AlertView>(
            localizedString("Would you please check your network?"), "", settingsDelegate, localizedString("OK"),
            std::vector<std::string>{localizedString("Set WWAN"), localizedString("Set WIFI")});
        // Lets the delegate tell this alert from others it serves; its two extra buttons exist in
        // this branch only.
        alert->setTag(kNetworkSettingsAlertTag);
    } else {
        // Its button through the string table too, as the other version's: the app speaks Chinese.
        alert = std::make_shared<ui::AlertView>(localizedString("Would you please check your network?(manual)"), "",
                                                nullptr, localizedString("OK"));
    }
    alert->show();
    return alert;
}
