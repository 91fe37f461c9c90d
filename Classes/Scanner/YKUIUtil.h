#pragma once
// Controls the scanner's screens share.
#include <memory>

namespace ui {
class Button;
}

class YKUIUtil {
public:
    // The title bar's back button: "返回" on the green back-arrow picture.
    static std::shared_ptr<ui::Button> backButton();
};
