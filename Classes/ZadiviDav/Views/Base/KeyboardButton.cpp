/*
 * Draws a key and the enlarged pop-up shown while it is held. Both constructors go through build,
 * which nests the pop-up's label inside an image view so that the two move together.
 * setHighlightedImg must come before the first press, because it gives the pop-up the size and
 * height that setHighlighted keeps while it works out the horizontal place on each change of
 * highlight.
 */
#include "ZadiviDav/Views/Base/KeyboardButton.h"

#include <algorithm>
#include <cmath>

#include <cmath>

#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

KeyboardButton::KeyboardButton() { build("Helvetica-Bold", ui::Color::white(1, 0.75)); }

KeyboardButton::KeyboardButton(const ui::Rect& frame) : ui::Button(frame) {
    build("ArialMT", ui::Color::white(0, 0.75));
}

void KeyboardButton::build(const std::string& fontName, const ui::Color& titleShadow) {
    setTitleColor(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    setTitleColor(ui::Color::black(), ui::ControlStateNormal);
    setTitleShadowColor(titleShadow, ui::ControlStateNormal);
    titleLabel().setFont(ui::Font::fontWithName(fontName, 22));
    titleLabel().setShadowOffset({0, 1});

    imgvSelected_ = std::make_shared<ui::ImageView>();
    // The pop-up takes no touches of its own; they are meant for the key below it.
    imgvSelected_->setUserInteractionEnabled(false);
    addSubview(imgvSelected_);
    lblTitle_ = std::make_shared<ui::Label>();
    lblTitle_->setBackgroundColor(ui::Color::clear());
    lblTitle_->setTextColor(ui::Color::clear());
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setFont(ui::Font::fontWithName(fontName, 40));
    lblTitle_->setHighlightedTextColor(ui::Color::black());
    imgvSelected_->addSubview(lblTitle_);
}

void KeyboardButton::setHighlightedImg(std::shared_ptr<const ui::Image> image) {
    ui::Size size = image ? image->size() : ui::Size{};
    imgvSelected_->setHighlightedImage(std::move(image));
    ui::Rect b = bounds();
    // The pop-up's lower edge lies 2 points below the key's, so a taller image grows upwards. A
    // null image gives a zero size.
    imgvSelected_->setFrame(ui::Rect(std::floor((b.width() - size.width) / 2) + 1, b.height() - size.height + 2,
                                     size.width, size.height));
    lblTitle_->setFrame(ui::Rect(0, 0, size.width, 80));
}

void KeyboardButton::setHighlighted(bool highlighted) {
    ui::Button::setHighlighted(highlighted);
    if (!showExtra_) return;
    // In front of the neighbouring keys, or they would cover the pop-up.
    if (auto* parent = superview()) {
        parent->bringSubviewToFront(this);
        // Centred over the key, but for a key at the keyboard's edge kept inside it, so that the
        // screen's edge does not cut the enlarged letter.
        const double width = imgvSelected_->frame().width();
        const double centred = std::floor((bounds().width() - width) / 2) + 1;
        // For a key 26 wide at x 2 with a pop-up 50 wide, centred is -11 and left is -9, so shift
        // is 9 and the pop-up starts at the parent's edge.
        const double left = frame().x() + centred;
        const double shift = left < 0 ? -left : std::min(0.0, parent->bounds().width() - (left + width));
        ui::Rect f = imgvSelected_->frame();
        // The x is built from centred, not from the old frame, so shifts do not add up over
        // repeated presses.
        imgvSelected_->setFrame(ui::Rect(centred + shift, f.y(), f.width(), f.height()));
    }
    imgvSelected_->setHighlighted(highlighted);
    lblTitle_->setHighlighted(highlighted);
}
