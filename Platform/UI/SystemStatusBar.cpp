#include "UI/SystemStatusBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Device/StatusBar.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "UI/Application.h"
#include "UI/Painter.h"
#include "UI/Text.h"

namespace ui {
namespace {

// The battery item's state codes.
constexpr int kBatteryCharging = 1;
constexpr int kBatteryFull = 2;

// The right end stays clear: apps put small windows of their own over the status bar there.
constexpr double kRightMargin = 30;

void drawSignal(Painter& p, const dev::StatusBar::Items& items, double& x) {
    if (items.airplaneMode) {
        // An airplane seen from above, nose up: fuselage, wings and tail.
        p.beginPath();
        p.addRoundedRect(Rect(x + 6, 3, 2.5, 14), 1.25);
        p.fillPath();
        p.beginPath();
        p.moveTo({x + 7.25, 7});
        p.lineTo({x + 14, 11.5});
        p.lineTo({x + 14, 13});
        p.lineTo({x + 0.5, 13});
        p.lineTo({x + 0.5, 11.5});
        p.closePath();
        p.fillPath();
        p.beginPath();
        p.moveTo({x + 7.25, 14});
        p.lineTo({x + 10.5, 16.5});
        p.lineTo({x + 4, 16.5});
        p.closePath();
        p.fillPath();
        x += 19;
        return;
    }
    // Five bars; without service or SIM only their outlines.
    static const char* const none[] = {"无服务", "No Service", "无 SIM 卡", "No SIM"};
    const bool service = items.service && std::find(std::begin(none), std::end(none), *items.service) == std::end(none);
    for (int i = 0; i < 5; ++i) {
        const double h = 4 + 2 * i;
        const Rect bar(x + i * 4, 15 - h, 3, h);
        if (service) {
            p.fillRect(bar);
        } else {
            p.setLineWidth(0.75);
            p.strokeRect(bar.insetBy(0.375, 0.375));
        }
    }
    x += 24;
}

std::string clockText() {
    const auto c = fnd::Calendar(fnd::TimeZone::systemTimeZone()).components(fnd::Clock::now());
    char text[8];
    std::snprintf(text, sizeof text, "%d:%02d", int(c.hour), int(c.minute));
    return text;
}

void drawBattery(Painter& p, const StatusBarBattery& battery, double right, const Color& ink) {
    const double level = std::clamp(battery.level, 0.0, 1.0);
    const Rect body(right - 25, 5.5, 22, 10);
    p.setStrokeColor(ink);
    p.setLineWidth(1);
    p.strokeRect(body);
    p.fillRect(Rect(body.maxX() + 0.5, 8.5, 2, 4));
    // Low is red as on the phone; charging is shown by the bolt.
    p.setFillColor(level <= 0.2 && !battery.charging ? Color::rgb255(204, 32, 32) : ink);
    p.fillRect(Rect(body.x() + 2, 7.5, 18 * level, 6));
    if (battery.charging) {
        p.setFillColor(ink);
        p.beginPath();
        p.moveTo({right - 43, 4});
        p.lineTo({right - 47, 11});
        p.lineTo({right - 44, 11});
        p.lineTo({right - 45, 17});
        p.lineTo({right - 40, 9});
        p.lineTo({right - 43, 9});
        p.closePath();
        p.fillPath();
    }
    char percent[8];
    std::snprintf(percent, sizeof percent, "%d%%", int(level * 100 + 0.5));
    p.setFillColor(ink);
    const Font f = Font::systemFontOfSize(12);
    const double w = sizeWithFont(percent, f).width;
    const double textRight = right - (battery.charging ? 50 : 29);
    p.drawText(percent, Rect(textRight - w, 3, w + 1, 0), f, LineBreakMode::Clip, TextAlignment::Right, 1);
}

}  // namespace

StatusBarBattery statusBarBattery() {
    StatusBarBattery b;
    if (auto item = dev::StatusBar::shared().items().battery) {
        b.level = std::clamp(item->capacity, 0, 100) / 100.0;
        b.charging = item->state == kBatteryCharging || item->state == kBatteryFull;
    }
    return b;
}

void drawStatusBar(Application& app, Painter& p) {
    if (app.isStatusBarHidden()) return;
    const Rect bar = app.statusBarFrame();
    const bool dark = app.statusBarStyle() != StatusBarStyle::Default;
    const dev::StatusBar::Items items = dev::StatusBar::shared().items();
    p.save();
    p.setFillColor(dark ? Color::black() : Color::rgb255(191, 196, 204));
    p.fillRect(bar);
    const Color ink = dark ? Color::whiteColor() : Color::black();
    p.setFillColor(ink);
    p.setStrokeColor(ink);
    const Font f = Font::boldSystemFontOfSize(12);

    double x = bar.x() + 5;
    drawSignal(p, items, x);
    if (!items.airplaneMode && items.service) {
        const Size s = sizeWithFont(*items.service, f);
        p.drawText(*items.service, Rect(x, 3, std::min(s.width + 1, 110.0), 0), f, LineBreakMode::Clip, TextAlignment::Left, 1);
        x += std::min(s.width, 110.0) + 6;
    }
    if (app.isNetworkActivityIndicatorVisible()) {
        // The spinner: eight spokes.
        p.setLineWidth(1.5);
        p.setLineCapRound(true);
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265358979 / 4, cx = x + 6, cy = 10;
            p.beginPath();
            p.moveTo({cx + 2.5 * std::cos(a), cy + 2.5 * std::sin(a)});
            p.lineTo({cx + 5 * std::cos(a), cy + 5 * std::sin(a)});
            p.strokePath();
        }
    }

    const std::string time = clockText();
    const Size t = sizeWithFont(time, f);
    p.drawText(time, Rect(bar.midX() - t.width / 2, 3, t.width + 1, 0), f, LineBreakMode::Clip, TextAlignment::Center, 1);

    drawBattery(p, statusBarBattery(), bar.maxX() - kRightMargin, ink);
    p.restore();
}

}  // namespace ui
