#include "ZadiviDav/Views/Entry/SBRegisterDoneView.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

constexpr unsigned kKeepsItsPlace = ui::FlexibleTopMargin | ui::FlexibleBottomMargin;

std::shared_ptr<ui::Label> paragraph(const ui::Rect& frame, double size, const ui::Color& color, int lines,
                                     ui::TextAlignment alignment, const char* key) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(kit::heitiMedium(size));
    l->setTextColor(color);
    l->setNumberOfLines(lines);
    l->setTextAlignment(alignment);
    l->setAutoresizingMask(kKeepsItsPlace);
    l->setText(fnd::localizedString(key));
    return l;
}

}  // namespace

SBRegisterDoneView::SBRegisterDoneView(const ui::Rect& frame) : SBPasswordInputView(frame) {
    removePasswordField();
    btnRightInside().setHidden(true);
    setUpTitle(fnd::localizedString("Velto password protection"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());

    ui::ImageView& btm = imgvBtm();
    lblCongrat_ = paragraph(ui::Rect(31, 158, 257, 21), 16, ui::Color::rgb255(61, 169, 23), 1, ui::TextAlignment::Center,
                            "Congratulation, You have set your password successfully!");
    // A long congratulation shrinks to its line rather than losing its end.
    lblCongrat_->setAdjustsFontSizeToFitWidth(true);
    lblCongrat_->setMinimumFontSize(10);
    btm.addSubview(lblCongrat_);
    lblStatement_ = paragraph(ui::Rect(31, 194, 257, 60), 13, ui::Color::red(), 4, ui::TextAlignment::Left,
                              "Please remember your password! if you lost it, you can not access your data with deruvoze again.");
    btm.addSubview(lblStatement_);
    lblThird_ = paragraph(ui::Rect(31, 254, 257, 45), 13, ui::Color::black(), 3, ui::TextAlignment::Left,
                          "Do not use any the third part tool to change the data in the app on zadividav. It may cause the data file corrupt.");
    btm.addSubview(lblThird_);

    btnComfirm_ = std::make_shared<ui::Button>(ui::Rect(112, 314, 95, 29));
    btnComfirm_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_green.png"), 10, 10));
    btnComfirm_->setTitle(fnd::localizedString("I remember it"));
    btnComfirm_->titleLabel().setFont(kit::heitiMedium(16));
    btnComfirm_->setTitleColor(ui::Color::whiteColor());
    btnComfirm_->setTitleShadowColor(ui::Color::rgb255(62, 62, 62));
    btnComfirm_->titleLabel().setShadowOffset({0, 1});
    btnComfirm_->setAutoresizingMask(kKeepsItsPlace);
    btm.addSubview(btnComfirm_);
}

void SBRegisterDoneView::addComfirmBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnComfirm_->addTarget(owner, std::move(action), events);
}
