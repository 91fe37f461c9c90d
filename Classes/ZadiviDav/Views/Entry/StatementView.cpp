/*
 * Shows a read-only statement above a bar with one button, in one of two layouts chosen at
 * construction. The reading form puts text and bar in a scroll view and titles the button
 * "Return". The other form fixes the bar at the bottom, adds a check box with its label and titles
 * the button "Agree".
 */
#include "ZadiviDav/Views/Entry/StatementView.h"

#include <cmath>

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "UI/TextView.h"

StatementView::StatementView(const ui::Rect& frame, bool readingForm) : ZadiviDavTopBarBaseView(frame) {
    // The text ends at 44 + 326 = 370, exactly where the agreeing form's bar begins.
    txtvStatement_ = std::make_shared<ui::TextView>(ui::Rect(0, 44, 320, 326));
    txtvStatement_->setFont(ui::Font::boldSystemFontOfSize(13));
    txtvStatement_->textColor = ui::Color::black();
    txtvStatement_->setEditable(false);

    ui::ImageView& bar = imgvBtm();
    // The buttons sit inside this image view, so it has to accept touches for them to get any.
    bar.setUserInteractionEnabled(true);
    btnAgree_ = std::make_shared<ui::Button>(ui::Rect(76, 49, 163, 34));
    btnAgree_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_green.png"), 5, 0));
    btnAgree_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
    btnAgree_->setTitleColor(ui::Color::whiteColor());
    bar.addSubview(btnAgree_);

    if (readingForm) {
        sv_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 44, 320, 416));
        txtvStatement_->setFrame(ui::Rect(0, 0, 320, 416));
        sv_->addSubview(txtvStatement_);
        // imgvBtm() gives a reference while addSubview takes a shared pointer, hence
        // sharedFromThis.
        sv_->addSubview(bar.sharedFromThis());
        addSubview(sv_);
        btnAgree_->setTitle(fnd::localizedString("Return"));
        bringSubviewToFront(&imgvTopbar());
        // The check box and its label are created only below this point, so the reading form has
        // neither.
        return;
    }
    addSubview(txtvStatement_);
    bar.setFrame(ui::Rect(0, 370, 320, 90));
    bar.setImage(kit::stretchable(ui::Image::imageNamed("statement_btm_bg.png"), 5, 0));
    lblImprovement_ = std::make_shared<ui::Label>(ui::Rect(0, 16, 120, 15));
    lblImprovement_->setFont(ui::Font::boldSystemFontOfSize(13));
    lblImprovement_->setTextColor(ui::Color::whiteColor());
    lblImprovement_->setBackgroundColor(ui::Color::clear());
    lblImprovement_->setText(fnd::localizedString("User Experience Improvement Plan"));
    lblImprovement_->sizeToFit();
    btnCheckBox_ = std::make_shared<ui::Button>(ui::Rect(0, 7, 32, 32));
    // Box and label centred together.
    const double x = std::floor((320 - lblImprovement_->frame().width() - 32) / 2);
    // The label must be sized to its text before x is worked out. A label 216 points wide gives
    // (320 - 216 - 32) / 2 = 36: the box spans 36 to 68 and the label 68 to 284, with 36 points
    // free on either side.
    btnCheckBox_->setFrame(ui::Rect(x, 7, 32, 32));
    const ui::Rect l = lblImprovement_->frame();
    lblImprovement_->setFrame(ui::Rect(x + 32, l.y(), l.width(), l.height()));
    bar.addSubview(btnCheckBox_);
    bar.addSubview(lblImprovement_);
    btnAgree_->setTitle(fnd::localizedString("Agree"));
    bringSubviewToFront(&bar);
}
