#pragma once
// The door of the login screen: a return button of its own over the bar, and the "Forget password"
// button on the bar.
#include "ZadiviDav/Views/Entry/SBPasswordInputView.h"

class SBLoginView : public SBPasswordInputView {
public:
    explicit SBLoginView(const ui::Rect& frame);
    std::string className() const override { return "SBLoginView"; }

    ui::Button& btnForget() const { return *btnForget_; }

private:
    std::shared_ptr<ui::Button> btnForget_;
};
