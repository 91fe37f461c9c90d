#pragma once
// A label's font and colour in one step, on a clear background.
#include <optional>

#include "UI/Color.h"
#include "UI/Font.h"

namespace ui {
class Label;
}

// Clears the background, then sets the font and the text colour, each only when given.
void setLabelFont(ui::Label& label, const std::optional<ui::Font>& font, const std::optional<ui::Color>& textColor);
