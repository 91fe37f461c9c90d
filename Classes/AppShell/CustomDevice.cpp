#include "AppShell/CustomDevice.h"

#include "AppShell/SysUtils.h"
#include "Foundation/Text.h"

std::string CustomDevice::devicePlatform() { return SysUtils::platform(); }

int CustomDevice::deviceSaveCount() { return deviceSaveCount(devicePlatform()); }

int CustomDevice::deviceSaveCount(std::string_view platform) {
    using fnd::text::hasPrefix;
    if (hasPrefix(platform, "iPhone3,1") || hasPrefix(platform, "iPhone2,1") || hasPrefix(platform, "iPhone4,1"))
        return 1000;
    if (hasPrefix(platform, "i386")) return 10000;
    // "iPhone1,2", "iPhone1,1" and every other model.
    return 500;
}
