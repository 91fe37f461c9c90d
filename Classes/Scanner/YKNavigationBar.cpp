/*
 * Builds the scanner's bar once, with its logo, back button and title; afterwards setTitle changes
 * the text, and showLogo switches the logo and moves the title to suit.
 */
#include "Scanner/YKNavigationBar.h"

#include "Scanner/YKUIUtil.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

YKNavigationBar::YKNavigationBar(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::patternImage(ui::Image::imageNamed("navbar_bg.png")));
    logoImageView_ = std::make_shared<ui::ImageView>(ui::Rect(102, 11, 21, 22));
    logoImageView_->setImage(ui::Image::imageNamed("Veltologo_21x22.png"));
    addSubview(logoImageView_);
    leftBtn_ = YKUIUtil::backButton();
    addSubview(leftBtn_);
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(102, 0, 150, frame.height()));
    // The title's frame overlaps the logo's and is added after it, so a filled background would
    // cover the logo.
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(19));
    addSubview(titleLabel_);
}

void YKNavigationBar::setTitle(const std::string& title) { titleLabel_->setText(title); }

void YKNavigationBar::showLogo(bool show) {
    logoImageView_->setHidden(!show);
    const ui::Rect b = bounds();
    // On a bar 320 wide the title spans 55 to 265 with the logo, and 62 to 282 without it.
    titleLabel_->setFrame(show ? ui::Rect(55, 0, b.width() - 110, b.height()) : ui::Rect(62, 0, b.width() - 100, b.height()));
}
