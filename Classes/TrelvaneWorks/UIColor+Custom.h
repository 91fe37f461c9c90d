#pragma once
// The kit's two named colours.
#include "UI/Color.h"

// The green of the kit's own top bars.
ui::Color customTopBarColor();
// The dark grey of the kit's toolbars.
ui::Color customToolbarColor();
