#pragma once
// A plain custom-type button that the kit's and the app's own buttons derive from.
#include "UI/Button.h"

class CustomButton : public ui::Button {
public:
    CustomButton() : ui::Button(ui::ButtonType::Custom) {}
    explicit CustomButton(const ui::Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) {}
    std::string className() const override { return "CustomButton"; }
};

