#pragma once
// The input row of the older backup screens: a title on the left and a borderless field on the
// right. Upside down (for a row whose picture serves flipped as a bottom edge) the title and the
// field are flipped, so that they read upright once the whole row is flipped.
#include <memory>

#include "UI/ImageView.h"

namespace ui {
class Label;
class TextField;
}  // namespace ui

class ContactsCustomTableViewCell : public ui::ImageView {
public:
    ContactsCustomTableViewCell(const ui::Rect& frame, bool upside);
    std::string className() const override { return "ContactsCustomTableViewCell"; }

    ui::TextField& textField() const { return *textField_; }
    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::ImageView& imageView() { return *this; }

private:
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::Label> titleLabel_;
};
