#include "UI/Slider.h"

#include <algorithm>
#include <cstdio>

#include "UI/Painter.h"

namespace ui {

namespace {
constexpr double kThumb = 23;
}

Slider::Slider() : Slider(Rect()) {}
Slider::Slider(const Rect& frame) : Control(Rect(frame.origin, Size{frame.width(), 23})) { setOpaque(false); }

std::string Slider::displayText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value_);
    return buf;
}

void Slider::setValue(double v, bool) {
    value_ = std::clamp(v, min_, std::max(min_, max_));
    setNeedsDisplay();
}
void Slider::setMinimumValue(double v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    setValue(value_);
}
void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

double Slider::valueForX(double x) const {
    Rect b = bounds();
    double track = b.width() - kThumb;
    if (track <= 0) return min_;
    double t = std::clamp((x - b.x() - kThumb / 2) / track, 0.0, 1.0);
    return min_ + t * (max_ - min_);
}

Rect Slider::thumbRect() const {
    Rect b = bounds();
    double t = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    return Rect(b.x() + t * (b.width() - kThumb), b.y() + (b.height() - kThumb) / 2, kThumb, kThumb);
}

bool Slider::beginTracking(const Touch& touch, const Event* event) {
    changed_ = false;
    // Only a touch on the thumb drags it.
    if (!thumbRect().insetBy(-10, -10).contains(touch.locationInView(this))) return false;
    (void)event;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event* event) {
    double v = valueForX(touch.locationInView(this).x);
    if (v != value_) {
        value_ = v;
        changed_ = true;
        setNeedsDisplay();
        if (continuous) sendActionsForControlEvents(ControlEventValueChanged, event);
    }
    return true;
}

void Slider::endTracking(const Touch*, const Event* event) {
    if (changed_ && !continuous) sendActionsForControlEvents(ControlEventValueChanged, event);
    changed_ = false;
}

void Slider::drawRect(Painter& p, const Rect& r) {
    Rect thumb = thumbRect();
    Rect track(r.x() + 2, r.midY() - 4.5, r.width() - 4, 9);
    if (maximumTrackImage) p.drawImage(*maximumTrackImage, track);
    else {
        p.setFillColor(Color::white(0.85));
        p.beginPath();
        p.addRoundedRect(track, 4.5);
        p.fillPath();
    }
    Rect filled(track.x(), track.y(), thumb.midX() - track.x(), track.height());
    if (minimumTrackImage) p.drawImage(*minimumTrackImage, filled);
    else {
        p.setFillColor(minimumTrackTintColor);
        p.beginPath();
        p.addRoundedRect(filled, 4.5);
        p.fillPath();
    }
    if (thumbImage) p.drawImage(*thumbImage, thumb, ContentMode::Center);
    else {
        p.setFillColor(Color::whiteColor());
        p.fillEllipse(thumb);
        p.setStrokeColor(Color::white(0.6));
        p.setLineWidth(1);
        p.strokeEllipse(thumb.insetBy(0.5, 0.5));
    }
}

}  // namespace ui
