/*
 * A text field that can show a warning in place of its content. The flag isWarning_ links the
 * parts: the setters change it together with the border colour, and the placeholder drawing reads
 * it to pick the text colour.
 */
#include "ZadiviDav/Views/Base/TextFieldWarning.h"

#include "UI/Painter.h"
#include "ZadiviDav/Views/Base/LabelTextField.h"

namespace {
const ui::Color kWarning = ui::Color::rgb255(227, 134, 43);
// The warning's text: an orange, darkened to read at 4.5:1 (the border keeps it).
const ui::Color kWarningText = ui::Color::rgb255(162, 95, 31);
const ui::Color kNormalBorder = ui::Color::rgb255(194, 199, 200);
}  // namespace

TextFieldWarning::TextFieldWarning(const ui::Rect& frame) : ui::TextField(frame) {
    // A blank, permanently shown left view serves as a 3-point inset before the text.
    auto blank = std::make_shared<ui::View>(ui::Rect(0, 0, 3, frame.height()));
    blank->setBackgroundColor(ui::Color::clear());
    blank->setOpaque(false);
    setLeftView(blank);
    leftViewMode = ui::TextFieldViewMode::Always;
}

void TextFieldWarning::setWarning(const std::string& warning) {
    isWarning_ = true;
    layer().setBorderColor(kWarning);
    // A placeholder shows only in an empty field, so the typed text has to go for the warning to
    // appear.
    setText("");
    setPlaceholder(warning);
}

// Changes the border and flag but leaves the text and placeholder alone; false returns both to the
// normal look.
void TextFieldWarning::setBorderColor(bool warning) {
    isWarning_ = warning;
    layer().setBorderColor(warning ? kWarning : kNormalBorder);
}

bool TextFieldWarning::canPerformAction(const std::string& action) const {
    return restrictedEditMenuAllows(*this, showMenu_, canPaste_, action);
}

void TextFieldWarning::drawPlaceholderInRect(ui::Painter& p, const ui::Rect& rect) {
    if (!isWarning_) return ui::TextField::drawPlaceholderInRect(p, rect);
    p.setFillColor(kWarningText);
    p.drawText(placeholder(), ui::Rect(rect.x(), rect.y(), rect.width(), 0), font(), ui::LineBreakMode::Clip,
               textAlignment, 1);
}
