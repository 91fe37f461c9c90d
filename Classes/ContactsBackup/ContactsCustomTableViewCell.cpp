/*
 * Builds an input row by placing a label and a text field on an image view, and can mirror both
 * vertically.
 */
#include "ContactsBackup/ContactsCustomTableViewCell.h"

#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/TextField.h"

ContactsCustomTableViewCell::ContactsCustomTableViewCell(const ui::Rect& frame, bool upside) : ui::ImageView(frame) {
    // As in UIKit, an image view takes no touches by default, and the text field inside it could
    // not be tapped.
    setUserInteractionEnabled(true);
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(15, 6, 80, 31));
    titleLabel_->setFont(ui::Font::systemFontOfSize(17));
    titleLabel_->setBackgroundColor(ui::Color::clear());
    addSubview(titleLabel_);
    textField_ = std::make_shared<ui::TextField>(ui::Rect(100, 0, 180, 45));
    textField_->setBorderStyle(ui::TextBorderStyle::None);
    textField_->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    textField_->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
    textField_->setBackgroundColor(ui::Color::clear());
    addSubview(textField_);
    if (upside) {
        // Scaling y by -1 here and again for the whole row gives 1, so the two flips cancel out.
        titleLabel_->setTransform(ui::Transform::scale(1, -1));
        textField_->setTransform(ui::Transform::scale(1, -1));
    }
}
