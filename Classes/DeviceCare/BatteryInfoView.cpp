/*
 * Lays out one tip page with a title, a picture and read-only text, whose contents the owner sets
 * through the accessors.
 */
#include "DeviceCare/BatteryInfoView.h"

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TextView.h"

BatteryInfoView::BatteryInfoView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    // The parts are placed from the page's top as it lies in its scroll view.
    const double y = frame.y();
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(0, y + 10, 300, 20));
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(20));
    titleLabel_->setTextColor(ui::Color::rgb255(42, 160, 6));
    titleLabel_->setShadowColor(ui::Color::whiteColor());
    titleLabel_->setShadowOffset(ui::Size{0, 1});
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    addSubview(titleLabel_);
    contextView_ = std::make_shared<ui::TextView>(ui::Rect(6, y + 172, frame.width() - 10, 170));
    contextView_->setFont(ui::Font::systemFontOfSize(14));
    contextView_->textColor = ui::Color::rgb255(38, 54, 68);
    contextView_->setEditable(false);
    // With its own scrolling off, the text leaves drags to the scroll view around the page; the
    // tip has to fit the 170 points of height.
    contextView_->scrollEnabled = false;
    contextView_->setBackgroundColor(ui::Color::clear());
    addSubview(contextView_);
    // A first frame only: the controller resizes the picture to its image and centres it again,
    // using this frame's top.
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect(48, y + 40, 200, 140));
    addSubview(imageView_);
}
