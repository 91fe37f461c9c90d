/*
 * Assembles the dialog once, in its constructor, on a fixed 320 by 460 layout: a half-transparent
 * black backdrop, a centred box, and the icon, message and optional button inside that box. A tap
 * on the button goes through btnClick, which informs the delegate and then detaches the dialog
 * from its parent.
 */
#include "ZadiviDav/Views/Base/SBWarningView.h"

#include <cmath>

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Text.h"

namespace {
constexpr double kBoxWidth = 275, kBoxHeight = 216;
}

SBWarningView::SBWarningView(const std::string&, const std::string& message, SBWarningViewDelegate* delegate,
                             const std::string& cancelButtonTitle)
    : ui::View(ui::Rect(0, 0, 320, 460)), delegate_(delegate) {
    setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    // Rounding down keeps the box on whole points: x is 22.5 cut to 22, and y is 122.
    imgvAlertBg_ = std::make_shared<ui::ImageView>(ui::Rect(std::floor((320 - kBoxWidth) / 2),
                                                            std::floor((460 - kBoxHeight) / 2), kBoxWidth, kBoxHeight));
    imgvAlertBg_->setImage(kit::stretchable(ui::Image::imageNamed("tanchuang_single.png"), 10, 0));
    // The button lives inside this image view, which must accept touches for the button to receive
    // them.
    imgvAlertBg_->setUserInteractionEnabled(true);
    addSubview(imgvAlertBg_);

    imgvIcon_ = std::make_shared<ui::ImageView>(ui::Rect(std::floor((kBoxWidth - 45) / 2), 23, 45, 45));
    imgvIcon_->setImage(ui::Image::imageNamed("ico_mimashezhiyindao.png"));
    imgvAlertBg_->addSubview(imgvIcon_);

    const ui::Font font = ui::Font::boldSystemFontOfSize(15);
    // Measured with the same font, width and wrapping as the label below; change them together or
    // the height no longer fits the text.
    const double height = ui::sizeWithFont(message, font, ui::Size{241, 100000}, ui::LineBreakMode::WordWrap).height;
    lblDetail_ = std::make_shared<ui::Label>(ui::Rect(17, 82, 241, height));
    lblDetail_->setNumberOfLines(0);
    lblDetail_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    lblDetail_->setFont(font);
    lblDetail_->setTextColor(ui::Color::black());
    lblDetail_->setBackgroundColor(ui::Color::clear());
    lblDetail_->setText(message);
    imgvAlertBg_->addSubview(lblDetail_);

    // An empty title ends construction here, leaving button_ null.
    if (cancelButtonTitle.empty()) return;
    button_ = std::make_shared<ui::Button>(
        ui::Rect(std::floor((kBoxWidth - 149) / 2), std::floor(kBoxHeight - 13 - 38), 149, 38));
    button_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("backup_button_click.png"), 7, 0));
    button_->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    button_->setTitleColor(ui::Color::rgb255(3, 121, 1));  // (4, 165, 1) darkened to read at 4.5:1
    button_->setTitle(cancelButtonTitle);
    // btnClick subtracts 100 from this tag, which gives the delegate index 0.
    button_->setTag(100);
    button_->addTarget(this, [this](ui::Control& sender, const ui::Event*) { btnClick(static_cast<ui::Button&>(sender)); },
                       ui::ControlEventTouchUpInside);
    imgvAlertBg_->addSubview(button_);
}

// sharedFromThis needs the dialog to be held by a shared_ptr already.
void SBWarningView::showInView(ui::View& view) { view.addSubview(sharedFromThis()); }

void SBWarningView::btnClick(ui::Button& button) {
    // The delegate or the removal may release the last other reference; this one keeps the dialog
    // valid until the method returns.
    auto keep = sharedFromThis();
    if (delegate_) delegate_->alertViewClickedButtonAtIndex(*this, button.tag() - 100);
    removeFromSuperview();
}
