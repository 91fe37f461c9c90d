#pragma once
// The older backup home's settings button: a small picture and a blue title.
#include <memory>

#include "UI/Button.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class SettingsButton : public ui::Button {
public:
    explicit SettingsButton(const ui::Rect& frame = ui::Rect());
    std::string className() const override { return "SettingsButton"; }
    void layoutSubviews() override;
    ui::Label& titleLabel() const { return *titleLabel_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
};
