#pragma once
// The alerts the traffic settings and the first-run guide share around real-time monitoring and
// the stored places: asking for the location service before monitoring can start, and confirming
// the erasing of the places.
#include <functional>
#include <memory>

namespace ui {
class AlertView;
class AlertViewDelegate;
}  // namespace ui

constexpr int kMonitoringLocationAlertTag = 900;
constexpr int kClearLocationAlertTag = 604;

// When location services are off or the app may not use them, shows (and returns) the alert that
// asks for them, with the delegate; none when monitoring can start.
std::shared_ptr<ui::AlertView> showMonitoringLocationAlert(ui::AlertViewDelegate* delegate);
// That alert closed with a button: on system 5.0 its first button opens the location settings and
// `readSwitch` runs 0.5 s later (through `alive`, which says whether the screen is still there);
// otherwise `readSwitch` runs at once.
void monitoringLocationAlertDismissed(int buttonIndex, std::function<void()> readSwitch,
                                      std::function<bool()> alive);
// Follows the monitoring switch once its preference is stored: off folds the screen's monitoring
// rows (`foldRows`) and stops monitoring; on first asks for the location service where needed
// (and returns that alert), else unfolds the rows and starts monitoring.
std::shared_ptr<ui::AlertView> followMonitoringSwitch(bool on, ui::AlertViewDelegate* delegate,
                                                      const std::function<void()>& foldRows);
// Routes the closing of the two alerts here: a confirmed erase runs `clearConfirmed`; the location
// alert reads the switch again through `readSwitch`, as long as `screen` is still there.
void monitoringAlertClosed(ui::AlertView& alert, int buttonIndex, std::weak_ptr<const void> screen,
                           std::function<void()> readSwitch, const std::function<void()>& clearConfirmed);
// The confirmation before the places are erased.
std::shared_ptr<ui::AlertView> showClearLocationConfirm(ui::AlertViewDelegate* delegate);
// Erases the places and says so.
std::shared_ptr<ui::AlertView> clearLocationNow();
