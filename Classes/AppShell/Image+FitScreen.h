#pragma once
// Images chosen for the screen: the "-568h" variant of a picture on the 4-inch phone.
#include <memory>
#include <string>

namespace ui {
class Image;
}

// 1 on a phone whose screen is 568 points tall, else 0.
int screenSize();
// On the 4-inch screen the image named with "-568h" before the extension (or appended when the
// name has none) when the bundle has it; otherwise, and on other screens, the image of the name.
std::shared_ptr<ui::Image> imageFitScreenWithFileName(const std::string& name);
