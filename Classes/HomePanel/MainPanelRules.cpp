#include "HomePanel/MainPanelRules.h"

#include <cmath>

#include "AppShell/Configuration.h"
#include "Device/MotionManager.h"

namespace MainPanelRules {

bool isShake(const dev::Acceleration& a) {
    return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z) > kShakeThreshold;
}

bool shouldCheckCloudSpamList(fnd::Date now) {
    const fnd::Value stored = Configuration::objectForKey(kCloudSpamListCheckDate);
    if (stored.isNull()) {
        // The first activation only plants a date long past, so that the next one checks.
        Configuration::setObject(fnd::Value(fnd::Date::fromUnix(0)), kCloudSpamListCheckDate);
        return false;
    }
    if (now.since(stored.asDate(now)) <= 86400) return false;
    Configuration::setObject(fnd::Value(now), kCloudSpamListCheckDate);
    return true;
}

int backgroundType() {
    int migrated = 0;
    if (Configuration::hasKey("KeyMainPanelBackViewType")) {
        migrated = Configuration::objectForKey("KeyMainPanelBackViewType").truth() ? 0 : 1;
        Configuration::removeObjectForKey("KeyMainPanelBackViewType");
    }
    if (Configuration::hasKey("KeyMainPanelBackgroundType")) return Configuration::intForKey("KeyMainPanelBackgroundType");
    Configuration::setInt(migrated, "KeyMainPanelBackgroundType");
    return migrated;
}

bool isBackgroundMotionOn() {
    if (Configuration::hasKey("KeyMainPanelBackgroundMotionOn"))
        return Configuration::objectForKey("KeyMainPanelBackgroundMotionOn").truth();
    const bool older = Configuration::objectForKey("KeyMainPanelBackViewIsMove").truth();
    Configuration::setObject(fnd::Value(older), "KeyMainPanelBackgroundMotionOn");
    Configuration::removeObjectForKey("KeyMainPanelBackViewIsMove");
    return older;
}

ui::Point tiltOffset(double rollOrX, double pitchOrY) {
    double fx = rollOrX * 140 - 210;
    double fy = pitchOrY * 170 - 255;
    if (fx >= 0) fx = 0;
    else if (fx < -130) fx = -130;
    if (fy >= 0) fy = 0;
    else if (fy < -140) fy = -140;
    return {fx, fy};
}

ui::Rect cropRect(ui::Point offset, double z) {
    return ui::Rect((offset.x + 40) * 5 / z, (offset.y + 10) * 5 / z, 1200 / z, 1600 / z);
}

}  // namespace MainPanelRules
