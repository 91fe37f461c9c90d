#include "AppAdvisor/UIStrikeLable.h"

#include "UI/Painter.h"

void UIStrikeLable::drawRect(ui::Painter& p, const ui::Rect& rect) {
    ui::Label::drawRect(p, rect);
    // Over the letters, as a struck price is printed, so the letters keep their own ground.
    if (isWithStrikeThrough_) {
        const ui::Rect b = bounds();
        p.save();
        p.setStrokeColor(ui::Color(1, 0.4, 0, 1));
        p.setLineWidth(2);
        p.beginPath();
        p.moveTo(ui::Point(b.x(), b.midY()));
        p.lineTo(ui::Point(b.maxX(), b.midY()));
        p.strokePath();
        p.restore();
    }
}
