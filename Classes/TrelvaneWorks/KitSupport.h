#pragma once
// Small helpers the interface kit's views share: system-version checks, main-thread hops and the
// kit's fonts.
#include <functional>
#include <string>

#include "UI/Font.h"

namespace kit {

// The phone's "3." systems skip layer effects (shadows, rounded corners).
bool isSystemVersion3();
// The major number of the system version is below `major`.
bool systemVersionBelow(int major);

// Runs `task` at once on the main thread; from any other thread posts it to the main run loop
// without waiting and returns false.
bool runOnMainThread(const std::function<void()>& task);

// The medium-weight Heiti face the bar, buttons and boxes use.
ui::Font heitiMedium(double size);

}  // namespace kit
