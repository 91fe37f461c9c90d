/*
 * Builds the page shown once a password is set, by stripping the password door down and filling
 * its bottom half. The base constructor sets up the whole door, then the field goes and the inner
 * button is hidden. Three text labels and the confirm button are stacked in the bottom image view,
 * so their coordinates are relative to that view. A tap reaches the owner through the action
 * registered with addComfirmBtnTarget.
 */
#include "ZadiviDav/Views/Entry/SBRegisterDoneView.h"

#include <cmath>

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

// With both vertical margins flexible, a change in the parent's height is taken up above and below
// the view, and the view keeps its own height.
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
    // From here on txtfPwd() gives null, so code handling this page through the base class has to
    // check it.
    removePasswordField();
    btnRightInside().setHidden(true);
    setUpTitle(fnd::localizedString("Velto password protection"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());

    ui::ImageView& btm = imgvBtm();
    // A green, red and black meant for a light door: on the dark one they are lightened
    // to read at 4.5:1. Two lines down to the warning below for a congratulation longer than one.
    lblCongrat_ = paragraph(ui::Rect(31, 158, 257, 36), 16, ui::Color::rgb255(120, 210, 90), 2, ui::TextAlignment::Center,
                            "Congratulation, You have set your password successfully!");
    btm.addSubview(lblCongrat_);
    lblStatement_ = paragraph(ui::Rect(31, 194, 257, 60), 13, ui::Color::rgb255(255, 120, 120), 4, ui::TextAlignment::Left,
                              "Please remember your password! if you lost it, you can not access your data with deruvoze again.");
    btm.addSubview(lblStatement_);
    // Four lines where the text needs them: the button below keeps its place.
    lblThird_ = paragraph(ui::Rect(31, 254, 257, 58), 13, ui::Color::rgb255(220, 224, 228), 4, ui::TextAlignment::Left,
                          "Do not use any the third part tool to change the data in the app on zadividav. It may cause the data file corrupt.");
    btm.addSubview(lblThird_);

    // The labels above fill 158 to 194, 194 to 254 and 254 to 312, which leaves 2 points before
    // this button. A taller label would run into it.
    btnComfirm_ = std::make_shared<ui::Button>(ui::Rect(112, 314, 95, 29));
    btnComfirm_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_green.png"), 10, 10));
    btnComfirm_->setTitle(fnd::localizedString("I remember it"));
    btnComfirm_->titleLabel().setFont(kit::heitiMedium(16));
    btnComfirm_->setTitleColor(ui::Color::whiteColor());
    btnComfirm_->setTitleShadowColor(ui::Color::rgb255(62, 62, 62));
    btnComfirm_->titleLabel().setShadowOffset({0, 1});
    btnComfirm_->setAutoresizingMask(kKeepsItsPlace);
    // Wide enough for its title, centred where it was.
    const double want = std::ceil(btnComfirm_->titleLabel().sizeThatFits({320, 29}).width) + 16;
    // Title and font must be set before the measuring above. 159.5 is the centre of the default
    // frame, 112 + 95 / 2. A title 120.3 points wide gives 121 + 16 = 137, so x becomes 91 and the
    // right edge 228.
    if (want > 95) btnComfirm_->setFrame(ui::Rect(std::floor(159.5 - want / 2), 314, want, 29));
    btm.addSubview(btnComfirm_);
}

void SBRegisterDoneView::addComfirmBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnComfirm_->addTarget(owner, std::move(action), events);
}
