/*
 * Shows the alerts that stand before real-time monitoring and the erasing of stored places, and
 * turns their buttons into actions. Monitoring does not start here while LocationMonitor wants its
 * service opened or authorized; the caller gets the alert back instead. Its dismissal returns
 * through monitoringAlertClosed, which tells the alerts apart by tag.
 */
#include "NetworkTrafficScreens/MonitoringPrompts.h"

#include <string>
#include <vector>

#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTraffic/LocationMonitor.h"
#include "NetworkTrafficScreens/ScreenText.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Device.h"

namespace {
// An exact match: 5.0.1 does not count as 5.0.
bool isVersion50() { return ui::Device::currentDevice().systemVersion() == "5.0"; }
using trafficscreens::L;
}  // namespace

std::shared_ptr<ui::AlertView> showMonitoringLocationAlert(ui::AlertViewDelegate* delegate) {
    LocationMonitor& monitor = IFDataMgr::sharedObject().locationMonitor();
    const bool v5 = isVersion50();
    const char* message = nullptr;
    if (monitor.shouldOpenLocationService())
        message = v5 ? "Would you please start location service?" : "Would you please start location service?(manual)";
    else if (monitor.shouldAuthorizeLocationService())
        message = v5 ? "Would you please authorize our app?" : "Would you please authorize our app?(manual)";
    if (!message) return nullptr;
    // On 5.0 OK takes the cancel slot and Cancel follows it, so OK is button 0, the index
    // monitoringLocationAlertDismissed tests for.
    auto alert = std::make_shared<ui::AlertView>(L("BackgroundMonitorWarningTitle"), L(message), delegate, L("OK"),
                                                 v5 ? std::vector<std::string>{L("Cancel")} : std::vector<std::string>{});
    alert->setTag(kMonitoringLocationAlertTag);
    alert->show();
    return alert;
}

void monitoringLocationAlertDismissed(int buttonIndex, std::function<void()> readSwitch, std::function<bool()> alive) {
    if (isVersion50() && buttonIndex == 0) {
        ui::Application::sharedApplication().openURL("prefs:root=LOCATION_SERVICES");
        fnd::RunLoop::main().postAfter(0.5, [readSwitch = std::move(readSwitch), alive = std::move(alive)] {
            // readSwitch may point into a screen that closed during the half second, so alive() is
            // asked first.
            if (alive()) readSwitch();
        });
    } else {
        readSwitch();
    }
}

std::shared_ptr<ui::AlertView> followMonitoringSwitch(bool on, ui::AlertViewDelegate* delegate,
                                                      const std::function<void()>& foldRows) {
    IFDataMgr& r = IFDataMgr::sharedObject();
    if (!on) {
        foldRows();
        r.stopRealtimeMonitoring();
        return nullptr;
    }
    // Returning here leaves the rows and monitoring as they were; the screen reads its switch
    // again once the alert closes.
    if (auto alert = showMonitoringLocationAlert(delegate)) return alert;
    foldRows();
    r.startRealtimeMonitoring();
    return nullptr;
}

void monitoringAlertClosed(ui::AlertView& alert, int buttonIndex, std::weak_ptr<const void> screen,
                           std::function<void()> readSwitch, const std::function<void()>& clearConfirmed) {
    if (alert.tag() == kClearLocationAlertTag) {
        // In this alert Cancel fills the cancel slot and OK confirms, so a press on any other
        // button than the cancel one erases.
        if (buttonIndex != alert.cancelButtonIndex()) clearConfirmed();
    } else if (alert.tag() == kMonitoringLocationAlertTag) {
        monitoringLocationAlertDismissed(buttonIndex, std::move(readSwitch),
                                         [screen = std::move(screen)] { return !screen.expired(); });
    }
}

std::shared_ptr<ui::AlertView> showClearLocationConfirm(ui::AlertViewDelegate* delegate) {
    auto alert = std::make_shared<ui::AlertView>(L("Clear location confirm message"), "", delegate, L("Cancel"),
                                                 std::vector<std::string>{L("OK")});
    alert->setTag(kClearLocationAlertTag);
    alert->show();
    return alert;
}

std::shared_ptr<ui::AlertView> clearLocationNow() {
    IFDataMgr::sharedObject().clearLocationPrivacy();
    // Without a delegate, closing this notice calls nothing back on the screen.
    auto alert = std::make_shared<ui::AlertView>(L("Clear location done"), "", nullptr, L("OK"));
    alert->show();
    return alert;
}
