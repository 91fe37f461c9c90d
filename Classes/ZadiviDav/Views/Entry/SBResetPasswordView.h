#pragma once
// The password-reset form: the stored question (read only), its answer and OK.
#include <memory>
#include <string>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class TextField;
}
class TextFieldWarning;

class SBResetPasswordView : public ZadiviDavTopBarBaseView {
public:
    explicit SBResetPasswordView(const ui::Rect& frame);
    std::string className() const override { return "SBResetPasswordView"; }

    ui::TextField& txtfQuestion() const;
    TextFieldWarning& txtfAnswer() const { return *txtfAnswer_; }
    ui::Button& btnResetPwd() const { return *btnResetPwd_; }

    // Over the 216-point keyboard the form goes back to its place; any other leaves it.
    void keyFrameChange(const ui::Rect& keyboard);

private:
    std::shared_ptr<TextFieldWarning> txtfQuestion_, txtfAnswer_;
    std::shared_ptr<ui::Button> btnResetPwd_;
};
