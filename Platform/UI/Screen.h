#pragma once
// The phone's screen: 320 x 480 or 320 x 568 points at scale 2, and its brightness.
#include "UI/Geometry.h"

namespace ui {

class Screen {
public:
    static Screen& mainScreen();

    Rect bounds() const;
    // The screen minus the 20-point status bar when it shows.
    Rect applicationFrame() const;
    double scale() const;
    double brightness() const;
    void setBrightness(double b);  // clamped to 0..1

    // Tests and the simulator pick the phone: heights 480 and 568 are the ones the app knows.
    void configure(Size pointSize, double scale);

private:
    Screen() = default;
};

}  // namespace ui
