#pragma once
// A large entry button of the older backup home: a picture, a bold green title and an indicator.
#include <memory>

#include "UI/Button.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class NavButton : public ui::Button {
public:
    explicit NavButton(const ui::Rect& frame = ui::Rect());
    std::string className() const override { return "NavButton"; }
    void layoutSubviews() override;
    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::ImageView& indicatorImageView() const { return *indicatorImageView_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> indicatorImageView_;
};
