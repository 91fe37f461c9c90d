/*
 * An empty optional leaves the label's present font or colour, so a caller can change just one.
 */
#include "ZadiviDav/Views/Base/Label+Simple.h"

#include "UI/Label.h"

void setLabelFont(ui::Label& label, const std::optional<ui::Font>& font, const std::optional<ui::Color>& textColor) {
    label.setBackgroundColor(ui::Color::clear());
    if (font) label.setFont(*font);
    if (textColor) label.setTextColor(*textColor);
}
