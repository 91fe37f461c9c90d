#pragma once
// A label: text in a font and colour, with shadow, alignment, lines, line breaks and shrinking.
#include "UI/Font.h"
#include "UI/Text.h"
#include "UI/View.h"

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    std::string className() const override { return "Label"; }
    std::string displayText() const override { return text_; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    Color highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Color& c) { highlightedTextColor_ = c, setNeedsDisplay(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h, setNeedsDisplay(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e, setNeedsDisplay(); }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) { shadowColor_ = c, setNeedsDisplay(); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s, setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a, setNeedsDisplay(); }
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n) { lines_ = n < 0 ? 0 : n, setNeedsDisplay(); }
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m) { lineBreak_ = m, setNeedsDisplay(); }
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjusts_ = a, setNeedsDisplay(); }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s, setNeedsDisplay(); }

    // The rectangle the text takes in the bounds (vertically centred, as the phone draws it).
    Rect textRectForBounds(const Rect& bounds) const;
    // The font actually drawn with (shrunk to fit when allowed).
    Font effectiveFont() const;
    Size sizeThatFits(Size size) const override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    std::string text_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::black();
    Color highlightedTextColor_;
    Color shadowColor_;
    Size shadowOffset_{0, -1};
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreak_ = LineBreakMode::TailTruncation;
    int lines_ = 1;
    bool highlighted_ = false;
    bool enabled_ = true;
    bool adjusts_ = false;
    double minimumFontSize_ = 0;
};

}  // namespace ui
