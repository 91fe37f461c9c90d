#pragma once
// A button that carries the index of what it stands for.
#include <cstdint>

#include "UI/Button.h"

class CustomButtonView : public ui::Button {
public:
    using ui::Button::Button;
    std::string className() const override { return "CustomButtonView"; }
    int32_t index = 0;
};
