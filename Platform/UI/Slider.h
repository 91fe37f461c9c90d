#pragma once
// A slider between a minimum and a maximum; dragging the thumb sends value-changed (continuously,
// or once at the end when not continuous).
#include <memory>

#include "UI/Control.h"
#include "UI/Image.h"

namespace ui {

class Slider : public Control {
public:
    Slider();
    explicit Slider(const Rect& frame);
    std::string className() const override { return "Slider"; }
    std::string displayText() const override;

    double value() const { return value_; }
    void setValue(double v, bool animated = false);  // clamped; sends nothing
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool continuous = true;
    std::shared_ptr<const Image> thumbImage, minimumTrackImage, maximumTrackImage;
    Color minimumTrackTintColor = Color(0, 0.5, 1);

    // The value a touch at x (bounds coordinates) stands for.
    double valueForX(double x) const;
    Rect thumbRect() const;
    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void endTracking(const Touch* touch, const Event* event) override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    double value_ = 0, min_ = 0, max_ = 1;
    bool changed_ = false;
};

}  // namespace ui
