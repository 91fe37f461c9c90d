#include "TrelvaneWorks/CustomSwitchCell.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Label.h"
#include "UI/Switch.h"

ui::Color CustomSwitchCell::switchOnColor() { return ui::Color::rgb255(120, 197, 79); }

CustomSwitchCell::CustomSwitchCell(const ui::Rect& frame, bool upside) : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(15, 6, 120, 31));
    titleLabel_->setFont(ui::Font::systemFontOfSize(17));
    titleLabel_->setBackgroundColor(ui::Color::clear());
    addSubview(titleLabel_);
    uiSwitch_ = std::make_shared<ui::Switch>(ui::Rect(180, 9, 80, 25));
    if (!kit::systemVersionBelow(5)) uiSwitch_->onTintColor = switchOnColor();
    addSubview(uiSwitch_);
    if (upside) {
        titleLabel_->setTransform(ui::Transform::scale(1, -1));
        uiSwitch_->setTransform(ui::Transform::scale(1, -1));
        ui::Point c = uiSwitch_->center();
        uiSwitch_->setCenter(ui::Point(c.x, c.y - 2));
    }
}
