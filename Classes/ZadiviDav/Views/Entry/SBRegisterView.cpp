/*
 * Reuses one password door for both entries, changing only its wording on the move to step 1.
 */
#include "ZadiviDav/Views/Entry/SBRegisterView.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"

SBRegisterView::SBRegisterView(const ui::Rect& frame) : SBPasswordInputView(frame) {
    setReturnButtonOnView(true);
    setRightBtnTitle(fnd::localizedString("Next step"));
}

void SBRegisterView::setStep(int step) {
    if (step == step_) return;
    step_ = step;
    if (step != 1) return;
    // Stored first, because showPlaceHolder without an argument shows the default set here.
    setPlaceHolder(fnd::localizedString("Please enter the password again to confirm"));
    showPlaceHolder();
    setRightBtnTitle(fnd::localizedString("Please confirm"));
}
