/*
 * Lays out the reset form from the shared safequestion pieces: a locked question field, an answer
 * field and OK. The owner fills in the question and reads the answer through the accessors.
 */
#include "ZadiviDav/Views/Entry/SBResetPasswordView.h"

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"
#include "ZadiviDav/Views/Entry/SafeQuestionFields.h"

namespace {
// The answer field ends at 107 + 44 = 151, so OK starts 13 points below it.
const ui::Rect kOkFrame{15, 164, 290, 40};
}

SBResetPasswordView::SBResetPasswordView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    safequestion::prepare(*this, imgvBtm());
    txtfQuestion_ = safequestion::field(safequestion::kQuestionFrame, true, safequestion::caption(fnd::localizedString("Question:")));
    // The field only displays the question, so it takes no touches and cannot be edited.
    txtfQuestion_->setUserInteractionEnabled(false);
    addSubview(txtfQuestion_);
    txtfAnswer_ = safequestion::field(safequestion::kAnswerFrame, false, safequestion::caption(fnd::localizedString("Answer:")));
    txtfAnswer_->setReturnKeyType(ui::ReturnKeyType::Done);
    addSubview(txtfAnswer_);
    btnResetPwd_ = safequestion::okButton(kOkFrame);
    addSubview(btnResetPwd_);
}

ui::TextField& SBResetPasswordView::txtfQuestion() const { return *txtfQuestion_; }

void SBResetPasswordView::keyFrameChange(const ui::Rect& keyboard) {
    // The match is exact: a height of 252, or 0, returns before any frame is touched.
    if (keyboard.height() != 216) return;
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(0.1);
    {
        txtfQuestion_->setFrame(safequestion::kQuestionFrame);
        txtfAnswer_->setFrame(safequestion::kAnswerFrame);
        btnResetPwd_->setFrame(kOkFrame);
    }
    ui::View::commitAnimations();
}
