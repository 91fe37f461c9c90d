/*
 * Builds a tappable row from a box image and a title, and swaps the image when the state is set.
 */
#include "AccountCentre/CheckBoxButton.h"

#include <cmath>

#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

CheckBoxButton::CheckBoxButton(const ui::Rect& frame) : ui::Control(frame) {
    const double h = frame.height();
    // Centred vertically and floored to whole points: a height of 40 gives floor(7.5) = 7.
    imgvCheckBox_ = std::make_shared<ui::ImageView>(ui::Rect(0, std::floor((h - 25) / 2), 25, 25));
    imgvCheckBox_->setUserInteractionEnabled(false);
    addSubview(imgvCheckBox_);
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(32, std::floor((h - 15) / 2), 285, 15));
    lblTitle_->setBackgroundColor(ui::Color::clear());
    lblTitle_->setTextColor(ui::Color::black());
    lblTitle_->setFont(ui::Font::boldSystemFontOfSize(13));
    lblTitle_->setUserInteractionEnabled(false);
    addSubview(lblTitle_);
}

CheckBoxButton::~CheckBoxButton() = default;

// The constructor sets no image, so the box shows one only after the first call, even for the
// unchecked state.
void CheckBoxButton::setCheck(bool checked) {
    isChecked_ = checked;
    imgvCheckBox_->setImage(ui::Image::imageNamed(checked ? "checkbox_click.png" : "checkbox_normal.png"));
}
