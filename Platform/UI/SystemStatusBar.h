#pragma once
// The phone's status bar as the screen shows it, over the top 20 points: signal bars (or the
// airplane) and the carrier (or the system's "无 SIM 卡", "无服务"), the network activity spinner,
// the time of the device's clock in its zone, and the battery's level and charging. It follows
// the simulated device (dev::StatusBar, fnd::Clock, fnd::TimeZone) at every drawing.
namespace ui {

class Application;
class Painter;

// The battery as the status bar shows it. Read in this one place, so that a device battery
// model can take over the reading.
struct StatusBarBattery {
    double level = 1;  // 0..1
    bool charging = false;
};
StatusBarBattery statusBarBattery();

// Draws the bar unless the application hides it.
void drawStatusBar(Application& app, Painter& painter);

}  // namespace ui
