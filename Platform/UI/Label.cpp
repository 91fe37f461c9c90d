#include "UI/Label.h"

#include <algorithm>

#include "UI/Painter.h"

namespace ui {

Label::Label() : Label(Rect()) {}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::whiteColor());
}

void Label::setText(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    setNeedsDisplay();
}
void Label::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}
void Label::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

Font Label::effectiveFont() const {
    if (!adjusts_ || lines_ != 1 || text_.empty()) return font_;
    double minimum = minimumFontSize_ > 0 ? minimumFontSize_ : std::min(font_.pointSize(), 8.0);
    return font_.fontWithSize(fittingFontSize(text_, font_, bounds().width(), minimum));
}

Rect Label::textRectForBounds(const Rect& b) const {
    Font f = effectiveFont();
    Size s = sizeWithFont(text_, f, b.width(), lines_, lineBreak_);
    double lineHeight = sizeWithFont("X", f).height;
    // Only whole lines that fit the height; at least one.
    if (s.height > b.height() && lineHeight > 0) s.height = std::max(lineHeight, lineHeight * int(b.height() / lineHeight));
    double x = b.x();
    return Rect(x, b.y() + (b.height() - s.height) / 2, b.width(), s.height);
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    double width = lines_ == 1 ? 0 : (size.width > 0 ? size.width : 0);
    return sizeWithFont(text_, font_, width, lines_, lines_ == 1 ? LineBreakMode::Clip : lineBreak_);
}

void Label::drawRect(Painter& p, const Rect& rect) {
    if (text_.empty()) return;
    Rect r = textRectForBounds(rect);
    Font f = effectiveFont();
    LineBreakMode mode = lineBreak_;
    if (lines_ == 1 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap)) mode = LineBreakMode::Clip;
    // Single lines that do not wrap are clipped to the label instead of wrapping.
    int lines = lines_;
    const TextRole role = p.textRole();
    if (!shadowColor_.isClear()) {
        p.setTextRole(TextRole::Decoration);
        p.setFillColor(shadowColor_);
        p.drawText(text_, r.offsetBy(shadowOffset_.width, shadowOffset_.height), f, mode, alignment_, lines);
    }
    // A disabled label is dimmed on purpose: readable as a fixed text need not be.
    p.setTextRole(enabled_ ? role : role == TextRole::Fixed ? TextRole::Inactive : TextRole::Decoration);
    Color c = highlighted_ && !highlightedTextColor_.isClear() ? highlightedTextColor_ : textColor_;
    if (!enabled_) c = c.withAlpha(c.a() * 0.5);
    p.setFillColor(c);
    if (mode == LineBreakMode::Clip && lines == 1) {
        p.save();
        p.clipToRect(rect);
        p.drawText(text_, Rect(r.x(), r.y(), r.width(), 0), f, LineBreakMode::Clip, alignment_, 1);
        p.restore();
    } else {
        p.drawText(text_, r, f, mode, alignment_, lines);
    }
    p.setTextRole(role);
}

}  // namespace ui
