#pragma once
// Opening a day's usage map from the day screens: the map when the day has places and the network
// can be reached, otherwise the alert that says why not.
#include <memory>
#include <vector>

#include "NetworkTraffic/TrafficAtLocation.h"

namespace ui {
class AlertView;
class AlertViewDelegate;
class NavigationController;
}  // namespace ui

// The no-network alert that offers the network and Wi-Fi settings (system 5.0 only).
constexpr int kNetworkSettingsAlertTag = 1002;

// Pushes the map (null result), or shows and returns the alert. The settings alert gets
// `settingsDelegate` and the tag above.
std::shared_ptr<ui::AlertView> openUsageMap(ui::NavigationController* nav, int dataType,
                                            const std::vector<TrafficAtLocation>& places,
                                            ui::AlertViewDelegate* settingsDelegate);
// The system version text read as a number is 5.0.
bool systemVersionIs50();
