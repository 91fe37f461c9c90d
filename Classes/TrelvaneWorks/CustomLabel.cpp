#include "TrelvaneWorks/CustomLabel.h"

#include "UI/Text.h"

namespace {
void styleSubLabel(ui::Label& l, const ui::Font& font) {
    l.setBackgroundColor(ui::Color::clear());
    l.setShadowColor(ui::Color::whiteColor());
    l.setShadowOffset({0, 1});
    l.setFont(font);
}
}  // namespace

CustomLabel::CustomLabel(const ui::Rect& frame)
    : ui::Label(frame), contextLabel_(std::make_shared<ui::Label>()), unitLabel_(std::make_shared<ui::Label>()) {
    setTextAlignment(ui::TextAlignment::Left);
    setTextColor(ui::Color(0.149, 0.212, 0.267));
    setFont(ui::Font::boldSystemFontOfSize(20));
    setBackgroundColor(ui::Color::clear());
    setShadowColor(ui::Color::whiteColor());
    setShadowOffset({0, 1});
    // "DB LCD Temp" is not carried here; the font map draws it with the build's own face.
    styleSubLabel(*contextLabel_, ui::Font::fontWithName("DB LCD Temp", 25));
    styleSubLabel(*unitLabel_, ui::Font::systemFontOfSize(20));
    addSubview(contextLabel_);
    addSubview(unitLabel_);
}

void CustomLabel::layoutSubviews() {
    const double t = ui::sizeWithFont(text(), font()).width;
    const ui::Size c = ui::sizeWithFont(contextLabel_->text(), contextLabel_->font());
    const ui::Size u = ui::sizeWithFont(unitLabel_->text(), unitLabel_->font());
    contextLabel_->setFrame(ui::Rect(t - 5, 2.5, c.width + 15, c.height));
    unitLabel_->setFrame(ui::Rect(contextLabel_->frame().x() + c.width + 5, 3, u.width, u.height));
}
