#include "TrelvaneWorks/UIColor+Custom.h"

ui::Color customTopBarColor() { return ui::Color(0.259, 0.655, 0.149, 1); }

ui::Color customToolbarColor() { return ui::Color(0.2, 0.2, 0.2, 1); }
