#pragma once
// The login door: the safe door whose belt the controller titles.
#include <string>

#include "PasswordKeeper/Views/PCPasswordInputView.h"

class PCLoginView : public PCPasswordInputView {
public:
    using PCPasswordInputView::PCPasswordInputView;
    std::string className() const override { return "PCLoginView"; }
    void setRightBtnTitle(const std::string& title);
};
