#pragma once
// Measures of a label's text.
#include "UI/Geometry.h"

namespace ui {
class Label;
}

// The size of the label's text in its font and line-break mode within its own width and any
// height; zero without text.
ui::Size sizeToFitContent(const ui::Label& label);
// The same within the given size.
ui::Size sizeToFitContentForSize(const ui::Label& label, ui::Size size);
