#pragma once
// The app's switch: the platform switch with the app's green as its on colour.
#include "UI/Switch.h"

class SBSwitch : public ui::Switch {
public:
    explicit SBSwitch(const ui::Rect& frame) : ui::Switch(frame) { onTintColor = ui::Color::rgb255(120, 197, 79); }
    std::string className() const override { return "SBSwitch"; }
};
