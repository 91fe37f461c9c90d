/*
 * Adapts the shared door to entering a new password twice: the constructor widens the field and
 * titles the belt, and setStep retitles both for the second entry.
 */
#include "PasswordKeeper/Views/PCRegisterView.h"

#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "ZadiviDav/Views/Base/PwdTextField.h"

PCRegisterView::PCRegisterView(const ui::Rect& frame) : PCPasswordInputView(frame) {
    if (auto* field = txtfPwd()) {
        // Reaches the door's right edge: 33 + 287 on a width of 320.
        const ui::Rect f = field->frame();
        field->setFrame(ui::Rect(33, f.y(), frame.width() - 33, f.height()));
    }
    btnRightInside().setTitle(keeper::text("Next step"), ui::ControlStateNormal);
}

void PCRegisterView::setStep(int step) {
    if (step == intStep_) return;
    intStep_ = step;
    if (step != 1) return;
    showPlaceHolder(keeper::text("Please enter the password again to confirm"));
    btnRightInside().setTitle(keeper::text("Confirm"), ui::ControlStateNormal);
}
