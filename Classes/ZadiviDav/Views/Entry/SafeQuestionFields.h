#pragma once
// The pieces the security-question and password-reset views share: the two rounded fields with a
// caption inside their left end, the green OK button and the screens' pale background.
#include <memory>
#include <string>

#include "UI/Geometry.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui
class TextFieldWarning;

namespace safequestion {

// The question field's frame (the top field), the answer field's, and the explanatory line's.
inline const ui::Rect kQuestionFrame{15, 64, 290, 44};
inline const ui::Rect kAnswerFrame{15, 107, 290, 44};

// A caption label for a field's left end.
std::shared_ptr<ui::Label> caption(const std::string& text);
// A field on "rounduprect.png" (top) or "rounddownrect.png" (bottom), bold 15.
std::shared_ptr<TextFieldWarning> field(const ui::Rect& frame, bool top, std::shared_ptr<ui::Label> caption);
std::shared_ptr<ui::Button> okButton(const ui::Rect& frame);
// Takes the bottom bar away and paints the screens' background.
void prepare(ui::View& view, ui::View& bottomBar);

}  // namespace safequestion
