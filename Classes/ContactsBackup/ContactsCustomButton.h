#pragma once
// A wide row button of the older backup home: a picture, a green title and a dark detail line.
#include <memory>

#include "UI/Button.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class ContactsCustomButton : public ui::Button {
public:
    explicit ContactsCustomButton(const ui::Rect& frame = ui::Rect());
    std::string className() const override { return "ContactsCustomButton"; }
    void layoutSubviews() override;
    ui::Label& textLabel() const { return *textLabel_; }
    ui::Label& detailTextLabel() const { return *detailTextLabel_; }

private:
    std::shared_ptr<ui::Label> textLabel_, detailTextLabel_;
};
