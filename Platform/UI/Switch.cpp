#include "UI/Switch.h"

#include "UI/Painter.h"
#include "UI/SystemText.h"

namespace ui {

Switch::Switch() : Switch(Rect()) {}

// The phone's switch has a fixed size whatever frame it is given.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, Size{79, 27})) {
    setOpaque(false);
    stateChanged();
}

std::string Switch::displayText() const { return systemText(on_ ? "ON" : "OFF"); }

void Switch::stateChanged() {
    labelInEnglish(*this, on_ ? "ON" : "OFF");
    setNeedsDisplay();
}

void Switch::setOn(bool on, bool) {
    if (on_ == on) return;
    on_ = on;
    stateChanged();
}

void Switch::endTracking(const Touch* touch, const Event* event) {
    if (!touch || !touchCountsInside(touch->locationInView(this))) return;
    on_ = !on_;
    stateChanged();
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void Switch::drawRect(Painter& p, const Rect& r) {
    p.setFillColor(on_ ? onTintColor : Color::white(0.93));
    p.beginPath();
    p.addRoundedRect(r.insetBy(0.5, 0.5), r.height() / 2);
    p.fillPath();
    p.setStrokeColor(Color::white(0.6));
    p.setLineWidth(1);
    p.beginPath();
    p.addRoundedRect(r.insetBy(0.5, 0.5), r.height() / 2);
    p.strokePath();
    double d = r.height() - 2;
    Rect knob(on_ ? r.maxX() - d - 1 : r.x() + 1, r.y() + 1, d, d);
    p.setFillColor(Color::whiteColor());
    p.fillEllipse(knob);
    p.setStrokeColor(Color::white(0.7));
    p.strokeEllipse(knob);
    p.setFillColor(on_ ? onTintColor.readableText() : Color::white(0.4));  // 4.5:1 on the pale track
    p.drawText(displayText(), Rect(on_ ? r.x() + 8 : r.x() + d + 6, r.y() + 5, r.width() - d - 14, 0),
               Font::boldSystemFontOfSize(13), LineBreakMode::Clip, TextAlignment::Center, 1);
}

}  // namespace ui
