#pragma once
// The security-question form: the question (typed or picked from the list behind the arrow button),
// its answer, an explanatory line and OK, on the vault's pale background under the top bar.
#include <memory>
#include <string>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

class TextFieldWarning;

class SBSafeQuestionView : public ZadiviDavTopBarBaseView {
public:
    SBSafeQuestionView(const ui::Rect& frame, const std::string& indicator);
    std::string className() const override { return "SBSafeQuestionView"; }

    ui::Label& lblIndicator() const { return *lblIndicator_; }
    TextFieldWarning& txtfQuestion() const { return *txtfQuestion_; }
    TextFieldWarning& txtfAnswer() const { return *txtfAnswer_; }
    ui::Button& btnDrop() const { return *btnDrop_; }
    ui::Button& btnSafeQuestion() const { return *btnSafeQuestion_; }
    ui::Label& lblQuestion() const { return *lblQuestion_; }
    ui::Label& lblAnswer() const { return *lblAnswer_; }

    // Moves the form for a keyboard of `keyboard`'s height: spaced out above the 216-point
    // keyboard, closer together above any other.
    void keyFrameChange(const ui::Rect& keyboard);

private:
    std::shared_ptr<ui::Label> lblIndicator_, lblQuestion_, lblAnswer_;
    std::shared_ptr<TextFieldWarning> txtfQuestion_, txtfAnswer_;
    std::shared_ptr<ui::Button> btnDrop_, btnSafeQuestion_;
};
