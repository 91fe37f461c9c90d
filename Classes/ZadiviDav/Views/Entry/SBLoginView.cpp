/*
 * Adds a button to the top bar of the password door and chooses where the return button goes; the
 * rest comes from SBPasswordInputView.
 */
#include "ZadiviDav/Views/Entry/SBLoginView.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

SBLoginView::SBLoginView(const ui::Rect& frame) : SBPasswordInputView(frame) {
    // Has to come before the first setUpReturnButtonWithTarget, which makes the button and places
    // it by this setting; a later change would not move it.
    setReturnButtonOnView(true);
    btnForget_ = std::make_shared<ui::Button>(ui::Rect(251, 7, 61, 30));
    btnForget_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_right_green.png"), 7, 10));
    btnForget_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_right_green_click.png"), 7, 10),
                                   ui::ControlStateHighlighted);
    btnForget_->setTitle(fnd::localizedString("Forget password"));
    btnForget_->setTitleColor(ui::Color::whiteColor());
    btnForget_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
    btnForget_->titleLabel().setAdjustsFontSizeToFitWidth(true);
    btnForget_->titleLabel().setMinimumFontSize(7);
    imgvTopbar().addSubview(btnForget_);
}

