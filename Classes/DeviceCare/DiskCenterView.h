#pragma once
// The percentage disc of the disk dial and of the memory accelerator's dial: a filled sector of
// radius 50 about the point (55.5, 55.5), from 12 o'clock clockwise over what is left of the
// whole (100 - percent) when counting down; the whole disc at 0, nothing at 100.
#include "UI/View.h"

class DiskCenterView : public ui::View {
public:
    explicit DiskCenterView(const ui::Rect& frame);
    std::string className() const override { return "DiskCenterView"; }

    int percent() const { return percent_; }
    // Stores the percent (0 to 100), counts down again and redraws.
    void setPercent(int percent);
    bool clockwise() const { return clockwise_; }

    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    int percent_ = 0;
    bool clockwise_ = false;
};
