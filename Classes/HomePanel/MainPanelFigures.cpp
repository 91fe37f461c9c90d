#include "HomePanel/MainPanelFigures.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MainPanelModules.h"
#include "HomePanel/MetroButton.h"
#include "UI/Color.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "UI/Screen.h"

namespace MainPanelFigures {
namespace {

std::string format(const char* fmt, auto... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

void clearFigure(MetroButton& tile) {
    tile.setStyle(0);
    tile.setDescText1({});
    tile.setDescText2({});
    tile.setDescText3({});
}

void clearBulletin(MetroButton& tile) {
    tile.setIsBulletinCover(false);
    tile.setBulletinText({});
}

bool memoryIsLow() {
    auto used = usedMemoryPercent();
    return used && *used > kMemoryBulletinThreshold;
}

void updateBlockTile(MetroButton& tile) {
    const auto& m = MainPanelModules::shared();
    const long n = m.unreadHistoryCount ? m.unreadHistoryCount() : 0;
    if (n < 1) {
        clearFigure(tile);
        return;
    }
    tile.setStyle(1);
    tile.setDescText1(format("%ld", n));
    tile.setDescText2("个");
    tile.setDescText3("新拦截");
}

void updateMemoryTile(MetroButton& tile) {
    auto used = usedMemoryPercent();
    if (!used) {
        // Unreadable figures show the plain tile rather than a division by zero.
        clearFigure(tile);
        clearBulletin(tile);
        return;
    }
    tile.setStyle(1);
    tile.setDescText1(format("%" PRId64, *used));
    tile.setDescText2("%");
    tile.setDescText3("已用内存");
    if (*used > kMemoryBulletinThreshold)
        tile.startSlideDonwBulletin("好慢...快加速吧", 2.0);
    else
        clearBulletin(tile);
}

void updateTrafficTile(MetroButton& tile) {
    auto traffic = MainPanelModules::shared().traffic;
    if (!traffic) return;  // no traffic recorder in this build: the plain tile
    const std::int64_t plan = traffic->contractBytes();
    if (plan == 0) {
        if (Configuration::objectForKey("KeyFirstEnterNetworkTrafficGuideView") ==
            fnd::Value(fnd::Bundle::main().bundleVersion())) {
            tile.setBriefText({});
            const std::int64_t today = traffic->trafficUsageToday(0);
            readableNetworkInfo(tile, today < 0 ? 0 : std::uint64_t(today));
            tile.setStyle(1);
            tile.setIconImage(ui::Image::imageNamed("home_module_nettraffic_normal"));
            tile.setDescText3("今日已用");
        } else {
            tile.setBriefText("未设置");
        }
        return;
    }
    tile.setStyle(2);
    const std::int64_t used = traffic->trafficUsageThisMonth(0);
    if (used < plan) {
        const int p = int(double(used) / double(plan) * 100);
        if (p < 1) {
            tile.setStyle(0);
            tile.setIconImage(ui::Image::imageNamed("home_module_nettraffic_normal"));
        } else {
            const int rate = traffic->warningRate();
            tile.setIconImage(iconForDataUsage(p, p >= rate));
            tile.setDescText1(format("%2d", 100 - p));
            tile.setDescText2("%");
            tile.setDescText3("剩余");
            tile.setDescColor(p < rate ? ui::Color::whiteColor() : ui::Color::rgb255(252, 255, 0));
        }
    } else {
        tile.setIconImage(ui::Image::imageNamed("home_module_nettraffic_usedup"));
        readableNetworkInfo(tile, std::uint64_t(used - plan));
        tile.setDescText3(tile.style() == 1 ? "超出流量" : "超出");
        tile.setDescColor(ui::Color::rgb255(255, 212, 165));  // (255, 123, 44) lightened to read on the tile
    }
    tile.setBriefText({});
}

void updateContactsTile(MetroButton& tile) {
    tile.setBriefText({});
    if (!AccountLoginState::hasAccount()) {
        tile.setBriefText("未开启");
        clearBulletin(tile);
        return;
    }
    const auto& m = MainPanelModules::shared();
    const long changed = m.changedContacts ? m.changedContacts() : 0;
    if (Configuration::intForKey("KeyContactsNumberBackup") != Configuration::kNoInt && changed >= 2) {
        // After the memory tile's bulletin when that one slides in too.
        tile.startSlideDonwBulletin("及时备份，你懂的", memoryIsLow() ? 4.0 : 2.0);
    } else {
        clearBulletin(tile);
    }
}

void updateVaultTile(MetroButton& tile) {
    const auto& m = MainPanelModules::shared();
    const bool set = m.vaultPasswordSet && m.vaultPasswordSet();
    tile.setBriefText(set ? std::string() : std::string("未开启"));
}

void updateBatteryTile(MetroButton& tile) {
    if (canOpenCompanion("BatteryAppScheme")) {
        tile.setIsNew(false);
        Configuration::setObject(fnd::Value(false), "KeyRecommendBattery");
    } else {
        tile.setIsNew(Configuration::objectForKey("KeyRecommendBattery").truth());
    }
    if (auto charge = MainPanelModules::shared().charge)
        updateChargeTile(tile, charge->chargeState(), charge->chargeLevel());
}

void updateDiskTile(MetroButton& tile) {
    const auto& m = MainPanelModules::shared();
    std::uint64_t freeBytes = 0, total = 0;
    if (!m.freeSpace || !m.freeSpace(&freeBytes, &total) || total == 0) {
        clearFigure(tile);
        return;
    }
    tile.setStyle(1);
    tile.setDescText1(format("%.0f", double(freeBytes) * 100.0 / double(total)));
    tile.setDescText2("%");
    tile.setDescText3("剩余空间");
}

}  // namespace

std::optional<std::int64_t> usedMemoryPercent() {
    const auto& m = MainPanelModules::shared();
    std::uint64_t freeBytes = 0, total = 0;
    if (!m.freeMemory || !m.freeMemory(&freeBytes, &total) || total == 0 || freeBytes > total) return std::nullopt;
    return std::int64_t((total - freeBytes) * 100 / total);
}

void readableNetworkInfo(MetroButton& tile, std::uint64_t bytes) {
    std::uint64_t v = bytes;
    int k = 0;
    if (v > 1024) {
        std::uint64_t before;
        do {
            before = v;
            ++k;
            v /= 1024;
        } while (before >= 1049600);
    }
    tile.setStyle(v >= 100 ? 1 : 2);
    tile.setDescText1(format("%" PRIu64, v));
    static constexpr const char* kUnits[] = {"B", "K", "M", "G"};
    const char* unit = k < 4 ? kUnits[k] : "";
    if (k == 0 && bytes == 0) unit = "M";
    tile.setDescText2(unit);
}

std::shared_ptr<const ui::Image> iconForDataUsage(int usedPercent, bool warning) {
    auto circle = ui::Image::imageNamed(warning ? "home_module_nettraffic_yellow_circle"
                                                : "home_module_nettraffic_white_circle");
    auto pie = ui::Image::imageNamed(warning ? "home_module_nettraffic_yellow_pie" : "home_module_nettraffic_white_pie");
    static constexpr std::string_view kPieHardware[] = {"iPhone4,1", "iPhone3,1", "iPod4,1",
                                                       "iPhone5,1", "iPhone5,2", "iPod5,1"};
    const std::string platform = SysUtils::platform();
    bool known = false;
    for (auto h : kPieHardware) known = known || platform == h;
    if (!known || !circle || !pie) return ui::Image::imageNamed("home_module_nettraffic_normal");

    const ui::Size ps = pie->size(), cs = circle->size();
    const int p = usedPercent < 0 ? 0 : usedPercent > 100 ? 100 : usedPercent;
    const double h = ps.height * (100 - p) / 100.0;
    ui::ImageContext ctx(cs, false, 0);
    auto& g = ctx.painter();
    g.drawImage(*circle, ui::Point{0, 0});
    if (h > 0) {
        // The remaining share: the bottom h points of the pie, where they stand in the circle.
        const ui::Rect dest((cs.width - ps.width) / 2, (cs.height - ps.height) / 2 + ps.height - h, ps.width, h);
        g.save();
        g.clipToRect(dest);
        g.drawImage(*pie, ui::Rect(dest.x(), dest.y() - (ps.height - h), ps.width, ps.height));
        g.restore();
    }
    return ctx.image();
}

const char* batteryIconName(float level) {
    if (level <= 0.35f) return "home_module_battery_25p";
    if (level <= 0.65f) return "home_module_battery_50p";
    if (level <= 0.95f) return "home_module_battery_75p";
    return "home_module_battery_full";
}

void updateChargeTile(MetroButton& tile, int state, float level) {
    if (state == 0 || state == 1 || state == 6) {
        tile.setStyle(0);
        tile.setIconImage(ui::Image::imageNamed(batteryIconName(level)));
    } else {
        tile.setIconImage(ui::Image::imageNamed("home_module_battery_charging"));
        tile.setStyle(3);
        tile.setDescText1("正在充电");
    }
    tile.setNeedsDisplay();
}

void updateMetroButtonContent(MetroButton& tile) {
    switch (tile.tag() - kTileTagBase) {
    case 0: updateBlockTile(tile); break;
    case 1: updateMemoryTile(tile); break;
    case 2: updateTrafficTile(tile); break;
    case 3: updateContactsTile(tile); break;
    case 4: updateVaultTile(tile); break;
    case 6: updateBatteryTile(tile); break;
    case 9: updateDiskTile(tile); break;
    case 10: tile.setIsNew(!Configuration::hasKey("kHalvernBarCodeIsNew")); break;
    case 11:
        if (!canOpenCompanion("AntiTheftAppScheme")) tile.setBriefText("未启用");
        break;
    default: break;
    }
    tile.setNeedsDisplay();
}

}  // namespace MainPanelFigures
