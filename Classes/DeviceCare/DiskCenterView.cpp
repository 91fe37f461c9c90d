#include "DeviceCare/DiskCenterView.h"

#include <algorithm>
#include <cmath>

#include "UI/Painter.h"

DiskCenterView::DiskCenterView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void DiskCenterView::setPercent(int percent) {
    percent_ = std::clamp(percent, 0, 100);
    clockwise_ = false;
    setNeedsDisplay();
}

void DiskCenterView::drawRect(ui::Painter& painter, const ui::Rect&) {
    // The sector runs from 12 o'clock the way angles grow (clockwise on screen) to the end angle,
    // so it spans the share of the whole the end angle leaves: 0 fills the disc, 100 nothing.
    const double share = clockwise_ ? percent_ / 100.0 : (100 - percent_) / 100.0;
    if (share <= 0) return;
    const double start = 3 * M_PI / 2;
    const ui::Point centre(55.5, 55.5);
    painter.setFillColor(ui::Color::rgb255(60, 72, 81));
    painter.beginPath();
    painter.moveTo(centre);
    painter.addArc(centre, 50, start, start + share * 2 * M_PI, true);
    painter.closePath();
    painter.fillPath();
}
