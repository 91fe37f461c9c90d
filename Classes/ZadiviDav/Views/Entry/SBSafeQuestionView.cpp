/*
 * Builds the question form from the shared safequestion pieces and adds a drop button and an
 * explanatory line whose height depends on its text. The constructor places everything for the
 * resting state and then makes room for a long explanation. keyFrameChange later restacks the same
 * views from top to bottom, keeping the sizes the constructor settled on.
 */
#include "ZadiviDav/Views/Entry/SBSafeQuestionView.h"

#include <cmath>

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"
#include "ZadiviDav/Views/Entry/SafeQuestionFields.h"

namespace {
constexpr double kKeyboardHeight = 216;
}

SBSafeQuestionView::SBSafeQuestionView(const ui::Rect& frame, const std::string& indicator) : ZadiviDavTopBarBaseView(frame) {
    safequestion::prepare(*this, imgvBtm());
    lblQuestion_ = safequestion::caption(fnd::localizedString("Question:"));
    lblAnswer_ = safequestion::caption(fnd::localizedString("Answer:"));

    // The view keeps its own pointer to the caption, so lblQuestion() still reaches it once it
    // sits inside the field.
    txtfQuestion_ = safequestion::field(safequestion::kQuestionFrame, true, lblQuestion_);
    txtfQuestion_->textColor = ui::Color::rgb255(24, 129, 0);  // (35, 189, 0) darkened to read at 4.5:1
    btnDrop_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 47, 44));
    btnDrop_->setImage(ui::Image::imageNamed("sb_arrow_list.png"));
    txtfQuestion_->setRightView(btnDrop_);
    txtfQuestion_->rightViewMode = ui::TextFieldViewMode::Always;
    addSubview(txtfQuestion_);

    txtfAnswer_ = safequestion::field(safequestion::kAnswerFrame, false, lblAnswer_);
    txtfAnswer_->setReturnKeyType(ui::ReturnKeyType::Done);
    txtfAnswer_->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    addSubview(txtfAnswer_);

    lblIndicator_ = std::make_shared<ui::Label>(ui::Rect(15, 164, 290, 15));
    lblIndicator_->setBackgroundColor(ui::Color::clear());
    lblIndicator_->setTextColor(ui::Color::rgb255(98, 108, 111));  // (136, 150, 154) darkened to read at 4.5:1
    lblIndicator_->setFont(ui::Font::boldSystemFontOfSize(12));
    lblIndicator_->setTextAlignment(ui::TextAlignment::Right);
    lblIndicator_->setText(indicator);
    addSubview(lblIndicator_);

    btnSafeQuestion_ = safequestion::okButton(ui::Rect(15, 190, 290, 40));
    addSubview(btnSafeQuestion_);

    // A long explanation takes the lines it needs and pushes OK down.
    lblIndicator_->setNumberOfLines(0);
    const ui::Size need = lblIndicator_->sizeThatFits({272, 10000});
    // Zero lines means no limit, so the label must be set that way before it is measured, or the
    // height would be that of one line. A need of 30 points ends the label at 194 and puts OK at
    // 207; up to 15 points, OK stays at 190.
    if (need.height > 15) {
        lblIndicator_->setFrame(ui::Rect(15, 164, std::ceil(need.width), std::ceil(need.height)));
        const ui::Rect ok = btnSafeQuestion_->frame();
        btnSafeQuestion_->setFrame(ui::Rect(ok.x(), lblIndicator_->frame().maxY() + 13, ok.width(), ok.height()));
    } else {
        lblIndicator_->setNumberOfLines(1);
    }
}

void SBSafeQuestionView::keyFrameChange(const ui::Rect& keyboard) {
    const bool spaced = keyboard.height() == kKeyboardHeight;
    const double gap = spaced ? 13 : 6;
    auto moveTo = [](ui::View& v, double y) {
        const ui::Rect f = v.frame();
        v.setFrame(ui::Rect(f.x(), y, f.width(), f.height()));
    };
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(0.1);
    {
        // Each move reads the frame set by the one before, so the order matters. With one
        // explanatory line, the 216-point keyboard gives tops of 64, 107, 164 and 192; any other
        // height gives 54, 97, 147 and 168. A taller explanation pushes only OK further down.
        moveTo(*txtfQuestion_, spaced ? 64 : 54);
        // The two fields overlap by one point, as they do in kQuestionFrame and kAnswerFrame.
        moveTo(*txtfAnswer_, txtfQuestion_->frame().maxY() - 1);
        moveTo(*lblIndicator_, txtfAnswer_->frame().maxY() + gap);
        moveTo(*btnSafeQuestion_, lblIndicator_->frame().maxY() + gap);
    }
    ui::View::commitAnimations();
}
