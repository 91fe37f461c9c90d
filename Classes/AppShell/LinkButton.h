#pragma once
// An underlined text button: a bold black title with a one-point line under it, inset by a margin
// on both sides.
#include <memory>

#include "UI/Control.h"

namespace ui {
class Label;
}

class LinkButton : public ui::Control {
public:
    LinkButton(const ui::Rect& frame, double leftMargin);
    std::string className() const override { return "LinkButton"; }
    std::string displayText() const override;
    ui::Label& lblTitle() const { return *lblTitle_; }
    ui::View& line() const { return *vLine_; }
    // Fits the title to its text: the control is the title's width plus both margins wide.
    void sizeToFit();

private:
    double leftMargin_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::View> vLine_;
};
