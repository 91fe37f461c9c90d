#pragma once
// An on/off switch; a tap flips it and sends value-changed, setting it from code sends nothing.
#include "UI/Control.h"

namespace ui {

class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    std::string className() const override { return "Switch"; }
    // "ON" or "OFF" in the phone's language (labelled with the English word in another).
    std::string displayText() const override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    Color onTintColor = Color(0, 0.5, 1);
    Size sizeThatFits(Size) const override { return {79, 27}; }
    void drawRect(Painter& painter, const Rect& rect) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    void stateChanged() override;
    bool on_ = false;
};

}  // namespace ui
