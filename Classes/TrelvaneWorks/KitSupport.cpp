#include "KitSupport.h"

#include "Foundation/RunLoop.h"
#include "UI/Device.h"

namespace kit {

bool isSystemVersion3() { return ui::Device::currentDevice().systemVersion().rfind("3.", 0) == 0; }

bool systemVersionBelow(int major) { return ui::Device::currentDevice().majorVersion() < major; }

bool runOnMainThread(const std::function<void()>& task) {
    if (fnd::RunLoop::isMainThread()) {
        task();
        return true;
    }
    fnd::performOnMainThread(task, false);
    return false;
}

ui::Font heitiMedium(double size) { return ui::Font::fontWithName("STHeitiSC-Medium", size); }

}  // namespace kit
