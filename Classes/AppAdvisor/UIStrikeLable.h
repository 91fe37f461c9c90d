#pragma once
// A label that can strike its text through (the old price of a limited-time-free application).
#include "UI/Label.h"

class UIStrikeLable : public ui::Label {
public:
    using ui::Label::Label;
    std::string className() const override { return "UIStrikeLable"; }
    bool isWithStrikeThrough() const { return isWithStrikeThrough_; }
    void setIsWithStrikeThrough(bool strike) {
        isWithStrikeThrough_ = strike;
        setNeedsDisplay();
    }
    // The text, then the line, 2 points wide across the middle of the bounds.
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    bool isWithStrikeThrough_ = false;
};
