#pragma once
// The hardware model and what depends on it.
#include <string>
#include <string_view>

class CustomDevice {
public:
    // The hardware model text ("hw.machine", as "iPhone4,1"; "i386" in the phone's simulator),
    // the same that SysUtils::platform gives.
    static std::string devicePlatform();
    // How many contacts a long address-book loop handles between saves on this device.
    static int deviceSaveCount();
    static int deviceSaveCount(std::string_view platform);
};
