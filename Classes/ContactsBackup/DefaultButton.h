#pragma once
// A large button of the older backup home: a picture and a bold green title.
#include <memory>

#include "UI/Button.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class DefaultButton : public ui::Button {
public:
    explicit DefaultButton(const ui::Rect& frame = ui::Rect());
    std::string className() const override { return "DefaultButton"; }
    void layoutSubviews() override;
    ui::Label& titleLabel() const { return *titleLabel_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
};
