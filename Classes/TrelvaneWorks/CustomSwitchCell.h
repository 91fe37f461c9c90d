#pragma once
// A row of a title and a switch, as settings lists and the older login form place it. Upside down
// (for a row whose picture is drawn flipped) the title and the switch are flipped back, the switch
// 2 points higher.
#include <memory>

#include "UI/ImageView.h"

namespace ui {
class Label;
class Switch;
}  // namespace ui

class CustomSwitchCell : public ui::ImageView {
public:
    CustomSwitchCell(const ui::Rect& frame, bool upside);
    std::string className() const override { return "CustomSwitchCell"; }

    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::Switch& uiSwitch() const { return *uiSwitch_; }

    // The switch's on colour from system version 5.
    static ui::Color switchOnColor();

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Switch> uiSwitch_;
};
