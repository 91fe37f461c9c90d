/*
 * Creates the strip and its label as a pair, the label already inside the strip, and hands both to
 * the caller, who sets the text and the alpha.
 */
#include "ZadiviDav/Views/Base/SelectionStrip.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

SelectionStrip makeSelectionStrip(double viewHeight) {
    SelectionStrip s;
    // The bar and the strip are taken off the view's height: 460 - 49 - 24 puts the top at 387.
    s.strip = std::make_shared<ui::ImageView>(
        ui::Rect(0, viewHeight - ZadiviDavTopBarBaseView::kBottomBarHeight - SelectionStrip::kHeight, 320, SelectionStrip::kHeight));
    s.strip->setImage(kit::stretchable(ui::Image::imageNamed("list_indicator_select_bg.png"), 5, 0));
    s.strip->setAlpha(0);
    // The flexible top margin keeps the distance to the bottom edge when the view's height
    // changes.
    s.strip->setAutoresizingMask(ui::FlexibleTopMargin);
    s.label = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, SelectionStrip::kHeight));
    s.label->setBackgroundColor(ui::Color::clear());
    s.label->setFont(ui::Font::boldSystemFontOfSize(18));
    s.label->setTextColor(ui::Color::whiteColor());
    s.label->setTextAlignment(ui::TextAlignment::Center);
    s.strip->addSubview(s.label);
    return s;
}
