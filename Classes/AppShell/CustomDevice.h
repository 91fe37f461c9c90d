#pragma once
// The hardware model and what depends on it.
#include <string>
#include <string_view>

class CustomDevice {
public:
    // The hardware model text (the kernel's machine name here, as "x86_64"; a phone says
    // "iPhone4,1", its simulator "i386").
    static std::string devicePlatform();
    // How many contacts a long address-book loop handles between saves on this device.
    static int deviceSaveCount();
    static int deviceSaveCount(std::string_view platform);
};
