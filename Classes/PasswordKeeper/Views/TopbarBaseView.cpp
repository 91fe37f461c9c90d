/*
 * Builds a bar whose picture view holds the logo, the return button and the title as subviews, so
 * changing the height of that one view hides or shows them together. setLogo centres the logo
 * alone, while setUpTitle moves it left to make room for the text. A logo set after a title is
 * therefore centred again, and the title has to be set once more to restore the group.
 */
#include "PasswordKeeper/Views/TopbarBaseView.h"

#include <algorithm>

#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Views/Base/Label+Simple.h"

TopbarBaseView::TopbarBaseView(const ui::Rect& frame) : BaseView(frame) {
    imgvTopbar_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, kTopbarHeight));
    imgvTopbar_->setImage(keeper::stretchedFile("passwordvovarotopbar.png", 2, 0));
    imgvTopbar_->setUserInteractionEnabled(true);
    // Hiding only sets the height to 0; without clipping, the logo, title and button would still
    // be drawn.
    imgvTopbar_->setClipsToBounds(true);
    imgvLogo_ = std::make_shared<ui::ImageView>(ui::Rect());
    // setLogo uses both image views, so it can run only once they exist.
    setLogo(ui::Image::imageNamed("imagelogo.png"));
    imgvTopbar_->addSubview(imgvLogo_);
    btnRet_ = keeper::barBackButton();
    imgvTopbar_->addSubview(btnRet_);
    addSubview(imgvTopbar_);
}

void TopbarBaseView::useGreenBar() {
    imgvTopbar_->setImage(keeper::stretchedNamed("navbar_bg.png", 10, 5));
    setLogo(keeper::fileImage("Veltologo_21x22.png"));
}

void TopbarBaseView::setLogo(std::shared_ptr<const ui::Image> logo) {
    // The size is read before the pointer is moved away below. A null logo counts as 0 by 0; one
    // of 21 by 22 lands at x 149.5, y 11 on the 320 by 44 bar.
    const ui::Size size = logo ? logo->size() : ui::Size{};
    imgvLogo_->setImage(std::move(logo));
    const ui::Rect bar = imgvTopbar_->bounds();
    imgvLogo_->setFrame(ui::Rect((bar.width() - size.width) / 2, (bar.height() - size.height) / 2, size.width, size.height));
}

void TopbarBaseView::showTopbarWithAnimation(bool animated) {
    auto change = [this] { imgvTopbar_->setFrame(ui::Rect(0, 0, 320, kTopbarHeight)); };
    if (animated) ui::View::animate(ui::kNavigationControllerHideShowBarDuration, change);
    else change();
}

void TopbarBaseView::hideTopbarWithAnimation(bool animated) {
    auto change = [this] { imgvTopbar_->setFrame(ui::Rect(0, 0, 320, 0)); };
    if (animated) ui::View::animate(ui::kNavigationControllerHideShowBarDuration, change);
    else change();
}

void TopbarBaseView::setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnRet_->addTarget(owner, std::move(action), events);
}

void TopbarBaseView::setUpTitle(const std::string& title, const ui::Font& font, const ui::Color& textColor) {
    // The label is made once, and the font and colour are applied only then; later calls change
    // the text and the layout.
    if (!lblTitle_) {
        lblTitle_ = std::make_shared<ui::Label>(imgvTopbar_->bounds());
        setLabelFont(*lblTitle_, font, textColor);
        lblTitle_->setTextAlignment(ui::TextAlignment::Center);
        lblTitle_->setShadowColor(ui::Color(0.24, 0.40, 0.14));
        lblTitle_->setShadowOffset({0, -1});
        lblTitle_->setAdjustsFontSizeToFitWidth(true);
        lblTitle_->setMinimumFontSize(12);
        // Index 0 puts the title beneath the logo and the return button, so it cannot cover them.
        imgvTopbar_->insertSubview(lblTitle_, 0);
    }
    lblTitle_->setText(title);
    const ui::Rect bar = imgvTopbar_->bounds(), logo = imgvLogo_->frame(), t = lblTitle_->frame();
    // A long title keeps clear of the bar's buttons (60 points on either side) and shrinks instead.
    const double room = bar.width() - 2 * kButtonRoom - logo.width() - 2;
    // With a 21-point logo the room is 320 - 120 - 21 - 2 = 177. A title 100 wide keeps its width
    // and the logo starts at 98.5; one 250 wide is cut to 177 and the logo starts at 60.
    const double w = std::min(lblTitle_->sizeThatFits(bar.size).width, room);
    const double logoX = (bar.width() - (logo.width() + w + 2)) / 2;
    imgvLogo_->setFrame(ui::Rect(logoX, logo.y(), logo.width(), logo.height()));
    lblTitle_->setFrame(ui::Rect(logoX + logo.width() + 2, t.y(), w, t.height()));
}
