/*
 * Builds the two bars of a screen view and the controls on the top one. The constructor makes the
 * bars and the logo; the title and the buttons are made by the first call of their set-up method
 * and reused after that. The logo starts centred and is moved aside by layoutTitle when a title is
 * set. Showing and hiding only sets a bar's frame and relies on the clipping switched on in the
 * constructor.
 */
#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

#include <cmath>

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Text.h"
#include "ZadiviDav/Views/Base/Label+Simple.h"
#include "TrelvaneWorks/VaultButton.h"

namespace {
// Runs the change inside a view animation of the bars' duration, or at once.
void maybeAnimated(bool animated, const std::function<void()>& change) {
    // Both ways run the same closure, so a bar ends at the same place with or without the
    // animation.
    if (animated) ui::View::animate(ui::kNavigationControllerHideShowBarDuration, change);
    else change();
}
}  // namespace

ZadiviDavTopBarBaseView::ZadiviDavTopBarBaseView(const ui::Rect& frame) : ZadiviDavBaseView(frame) {
    // Makes the bottom bar disappear once hideBtmbarWithAnimation has moved it below the view.
    setClipsToBounds(true);
    setAutoresizingMask(ui::FlexibleHeight);
    imgvTopbar_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, kTopBarHeight));
    imgvTopbar_->setImage(kit::stretchable(ui::Image::imageNamed("navbar_bg.png"), 2, 0));
    // Lets touches through to the buttons that the set-up methods put on the bar.
    imgvTopbar_->setUserInteractionEnabled(true);
    imgvTopbar_->setClipsToBounds(true);
    addSubview(imgvTopbar_);
    auto logo = ui::Image::imageNamed("Veltologo_21x22.png");
    imgvLogo_ = std::make_shared<ui::ImageView>(logo);
    imgvLogo_->setCenter({imgvTopbar_->bounds().midX(), imgvTopbar_->bounds().midY()});
    imgvTopbar_->addSubview(imgvLogo_);

    ui::Rect b = bounds();
    imgvBtm_ = std::make_shared<ui::ImageView>(ui::Rect(0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight));
    imgvBtm_->setImage(kit::stretchable(ui::Image::imageNamed("bg_btn_creat_picturesafe.png"), 2, 0));
    imgvBtm_->setUserInteractionEnabled(true);
    imgvBtm_->setClipsToBounds(true);
    // The top margin gives way, so the bar stays at the bottom edge when the view's height
    // changes.
    imgvBtm_->setAutoresizingMask(ui::FlexibleTopMargin);
    addSubview(imgvBtm_);
}

void ZadiviDavTopBarBaseView::setUpTitle(const std::string& title, const std::optional<ui::Font>& font,
                                         const std::optional<ui::Color>& textColor) {
    if (!lblTitle_) {
        lblTitle_ = std::make_shared<ui::Label>(imgvTopbar_->bounds());
        // Font and colour count in the call that makes the label; later calls change just the text
        // and the layout.
        setLabelFont(*lblTitle_, font, textColor);
        lblTitle_->setTextAlignment(ui::TextAlignment::Center);
        lblTitle_->setShadowColor(ui::Color(0.24, 0.40, 0.14));
        lblTitle_->setShadowOffset({0, -1});
        // At index 0 the label lies behind the logo and the buttons.
        imgvTopbar_->insertSubview(lblTitle_, 0);
    }
    lblTitle_->setText(title);
    layoutTitle();
}

void ZadiviDavTopBarBaseView::layoutTitle() {
    const ui::Rect bar = imgvTopbar_->bounds();
    const ui::Rect logo = imgvLogo_->frame();
    double w = lblTitle_->sizeThatFits(bar.size).width;
    if (logo.width() + w + 2 > bar.width() - kTitleMargin) w = bar.width() - kTitleMargin - logo.width();
    // The 2 is the gap between logo and title. In a 320-point bar a 21-point logo and a 100-point
    // title take 123 points, so the logo starts at 98.5 and the title at 121.5.
    const double logoX = (bar.width() - (logo.width() + w + 2)) / 2;
    imgvLogo_->setFrame(ui::Rect(logoX, logo.y(), logo.width(), logo.height()));
    const ui::Rect t = lblTitle_->frame();
    lblTitle_->setFrame(ui::Rect(logoX + logo.width() + 2, t.y(), w, t.height()));
}

void ZadiviDavTopBarBaseView::setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    if (!btnRet_) {
        btnRet_ = vaultButton(ui::Rect(5, 7, 50, 29), "nav_button_back_normal.png", "nav_button_back_click.png",
                              fnd::localizedString("  Back"), kit::heitiMedium(13));
        imgvTopbar_->addSubview(btnRet_);
    }
    btnRet_->addTarget(owner, std::move(action), events);
}

void ZadiviDavTopBarBaseView::setUpRightButtonWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    if (!btnTopRight_) {
        const ui::Rect bar = imgvTopbar_->bounds();
        // In a bar of 320 by 44 this gives x = 270 and y = floor(7.5) = 7, level with the return
        // button.
        btnTopRight_ = vaultButton(ui::Rect(bar.width() - 45 - 5, std::floor((bar.height() - 29) / 2), 45, 29),
                                   "btn_right_green.png", "btn_right_green_click.png", fnd::localizedString("Setting"),
                                   kit::heitiMedium(13));
        imgvTopbar_->addSubview(btnTopRight_);
    }
    btnTopRight_->addTarget(owner, std::move(action), events);
}

void ZadiviDavTopBarBaseView::showTopbarWithAnimation(bool animated) {
    maybeAnimated(animated, [this] { imgvTopbar_->setFrame(ui::Rect(0, 0, 320, kTopBarHeight)); });
}

void ZadiviDavTopBarBaseView::hideTopbarWithAnimation(bool animated) {
    maybeAnimated(animated, [this] { imgvTopbar_->setFrame(ui::Rect(0, 0, 320, 0)); });
}

void ZadiviDavTopBarBaseView::showBtmbarWithAnimation(bool animated) {
    maybeAnimated(animated, [this] {
        const ui::Rect b = bounds();
        // In a 480-point view the bar stands at y = 431; hidden it is at 480 with the same height.
        imgvBtm_->setFrame(ui::Rect(0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight));
    });
}

void ZadiviDavTopBarBaseView::hideBtmbarWithAnimation(bool animated) {
    maybeAnimated(animated, [this] {
        const ui::Rect b = bounds();
        imgvBtm_->setFrame(ui::Rect(0, b.height(), b.width(), kBottomBarHeight));
    });
}
