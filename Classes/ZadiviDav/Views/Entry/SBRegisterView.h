#pragma once
// The door of the two password steps of registration: step 0 the new password, step 1 the same
// again to confirm it.
#include "ZadiviDav/Views/Entry/SBPasswordInputView.h"

class SBRegisterView : public SBPasswordInputView {
public:
    explicit SBRegisterView(const ui::Rect& frame);
    std::string className() const override { return "SBRegisterView"; }

    int step() const { return step_; }
    // A change to step 1 asks for the password again and titles the button "Please confirm".
    void setStep(int step);

private:
    int step_ = 0;
};
