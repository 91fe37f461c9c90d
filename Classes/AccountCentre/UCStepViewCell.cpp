/*
 * Builds one form row in its constructor: a title, a text field beside it and an image view as
 * background.
 */
#include "AccountCentre/UCStepViewCell.h"

#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCTextField.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

UCStepViewCell::UCStepViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The title covers 5 to 90 and the field starts at 95, so right-aligned titles of different
    // lengths all end 5 points before the field.
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(5, 0, 85, kRowHeight));
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
    titleLabel_->setTextColor(uclook::kRowTitle);
    titleLabel_->setTextAlignment(ui::TextAlignment::Right);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    contentView().addSubview(titleLabel_);

    textField_ = std::make_shared<UCTextField>(ui::Rect(95, 0, kFieldWidth, kRowHeight));
    textField_->setBorderStyle(ui::TextBorderStyle::None);
    textField_->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    textField_->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
    textField_->setBackgroundColor(ui::Color::clear());
    textField_->setFont(ui::Font::boldSystemFontOfSize(14));
    textField_->setShowMenu(true);
    contentView().addSubview(textField_);

    // Takes the cell's bounds at creation and gets no picture here, so the background shows none
    // until one is set.
    imgvBg_ = std::make_shared<ui::ImageView>(bounds());
    setBackgroundView(imgvBg_);
    // A tap on the row must not highlight it, as the row only frames its text field.
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

UCStepViewCell::~UCStepViewCell() = default;
