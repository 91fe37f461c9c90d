#pragma once
// The home panel's small decisions, kept apart from its views so that they read as rules: when a
// shake opens the game, when the nuisance-number file is checked, which background shows and how
// far the picture may tilt, and which part of a photo the crop window covers.
#include "Foundation/Value.h"
#include "UI/Geometry.h"

namespace dev {
struct Acceleration;
}

namespace MainPanelRules {

// A shake: the sum of the absolute accelerations (in g) is above 5.
inline constexpr double kShakeThreshold = 5.0;
bool isShake(const dev::Acceleration& a);

// The daily nuisance-file check: the first call only stores 1970 and answers false; later calls
// answer true (and store `now`) once more than 86400 s have passed since the stored date.
inline constexpr const char* kCloudSpamListCheckDate = "kCloudSpamListCheckDate";
bool shouldCheckCloudSpamList(fnd::Date now);

// 0 picture, 1 live camera (other stored values show nothing). Moves the older flag over once.
int backgroundType();
// The picture follows device motion. Moves the older flag over once.
bool isBackgroundMotionOn();

// The picture's top-left corner for a tilt: attitude roll and pitch in radians (or accelerometer
// x and y in g), kept within 0..-130 across and 0..-140 down.
ui::Point tiltOffset(double rollOrX, double pitchOrY);

// The crop window (240 x 320 points at (40, 10), 5 pixels a point) in the photo's pixels for the
// scroll view's content offset and zoom.
ui::Rect cropRect(ui::Point contentOffset, double zoomScale);

}  // namespace MainPanelRules
