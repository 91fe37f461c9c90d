#include "UI/ActivityIndicatorView.h"

#include <cmath>

#include "UI/Animation.h"
#include "UI/Painter.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::clear());
    View::setFrame(Rect({0, 0}, sizeThatFits({})));
    View::setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorStyle s) {
    style_ = s;
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    if (!animating_) setHidden(h);
}

void ActivityIndicatorView::drawRect(Painter& p, const Rect& r) {
    Color base = !color.isClear() ? color : style_ == ActivityIndicatorStyle::Gray ? Color::gray() : Color::whiteColor();
    // Twelve spokes; the bright one steps round once a second while animating.
    int lead = animating_ ? int(std::fmod(currentMediaTime(), 1.0) * 12) : 0;
    double cx = r.midX(), cy = r.midY(), outer = std::min(r.width(), r.height()) / 2, inner = outer * 0.45;
    p.setLineWidth(std::max(1.5, outer / 5));
    p.setLineCapRound(true);
    for (int i = 0; i < 12; ++i) {
        double a = (i - 3) * M_PI / 6;
        int age = (lead - i + 12) % 12;
        p.setStrokeColor(base.withAlpha(base.a() * (1.0 - age / 14.0)));
        p.beginPath();
        p.moveTo({cx + inner * std::cos(a), cy + inner * std::sin(a)});
        p.lineTo({cx + (outer - 1) * std::cos(a), cy + (outer - 1) * std::sin(a)});
        p.strokePath();
    }
}

}  // namespace ui
