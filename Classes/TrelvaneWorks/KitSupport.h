#pragma once
// Small helpers the interface kit's views share: system-version checks, main-thread hops and the
// kit's fonts.
#include <functional>
#include <memory>
#include <string>

#include "UI/Font.h"
#include "UI/Geometry.h"

namespace ui {
class Image;
}

namespace kit {

// The phone's "3." systems skip layer effects (shadows, rounded corners).
bool isSystemVersion3();
// The major number of the system version is below `major`.
bool systemVersionBelow(int major);

// Runs `task` at once on the main thread; from any other thread posts it to the main run loop
// without waiting and returns false.
bool runOnMainThread(const std::function<void()>& task);

// The medium-weight Heiti face the bar, buttons and boxes use.
ui::Font heitiMedium(double size);

// The image stretched by its caps; a missing image's placeholder, or an image smaller than its
// caps, is returned as it is and simply scales, so screens without the artwork still read.
std::shared_ptr<const ui::Image> stretchable(const std::shared_ptr<ui::Image>& image, int leftCap, int topCap);
std::shared_ptr<const ui::Image> resizable(const std::shared_ptr<ui::Image>& image, ui::EdgeInsets caps);

}  // namespace kit
