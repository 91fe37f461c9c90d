#pragma once
// The door for a new master password: step 0 takes it ("Next step"), step 1 takes it again to
// confirm ("Confirm").
#include <string>

#include "PasswordKeeper/Views/PCPasswordInputView.h"

class PCRegisterView : public PCPasswordInputView {
public:
    explicit PCRegisterView(const ui::Rect& frame);
    std::string className() const override { return "PCRegisterView"; }

    int step() const { return intStep_; }
    // Only a change does anything; step 1 titles the field and the belt for the confirmation.
    void setStep(int step);
    void showClearButton(bool) {}

private:
    int intStep_ = 0;
};
