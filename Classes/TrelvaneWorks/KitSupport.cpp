#include "TrelvaneWorks/KitSupport.h"

#include "Foundation/RunLoop.h"
#include "UI/Device.h"
#include "UI/Image.h"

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

namespace {
bool stretches(const ui::Image& image, double horizontal, double vertical) {
    const ui::Size s = image.size();
    return !image.isPlaceholder() && horizontal < s.width && vertical < s.height;
}
}  // namespace

std::shared_ptr<const ui::Image> stretchable(const std::shared_ptr<ui::Image>& image, int leftCap, int topCap) {
    if (!image || !stretches(*image, leftCap, topCap)) return image;
    return image->stretchableImage(leftCap, topCap);
}

std::shared_ptr<const ui::Image> resizable(const std::shared_ptr<ui::Image>& image, ui::EdgeInsets caps) {
    if (!image || !stretches(*image, caps.left + caps.right, caps.top + caps.bottom)) return image;
    return image->resizableImage(caps);
}

}  // namespace kit
