/*
 * Lays out a picker row as two full-height labels on a clear, non-opaque background, so whatever
 * lies behind the row shows through.
 */
#include "ZadiviDav/Views/Base/SBPickViewCell.h"

#include "UI/Label.h"

SBPickViewCell::SBPickViewCell(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    const double h = frame.height();
    lblContent_ = std::make_shared<ui::Label>(ui::Rect(33, 0, 200, h));
    lblContent_->setFont(ui::Font::systemFontOfSize(17));
    // Long text shrinks to fit the 200-point width, with 5 points as the smallest font size.
    lblContent_->setAdjustsFontSizeToFitWidth(true);
    lblContent_->setMinimumFontSize(5);
    lblContent_->setBackgroundColor(ui::Color::clear());
    addSubview(lblContent_);
    // The mark occupies x 2 to 17, clear of the text that starts at 33.
    lblFlag_ = std::make_shared<ui::Label>(ui::Rect(2, 0, 15, h));
    lblFlag_->setFont(ui::Font::systemFontOfSize(17));
    lblFlag_->setAdjustsFontSizeToFitWidth(true);
    lblFlag_->setTextAlignment(ui::TextAlignment::Center);
    lblFlag_->setBackgroundColor(ui::Color::clear());
    addSubview(lblFlag_);
}
