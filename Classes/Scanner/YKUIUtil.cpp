/*
 * Builds a new back button on each call, with its title, place and two pictures but no action: the
 * caller adds the target and puts it in a view.
 */
#include "Scanner/YKUIUtil.h"

#include "Scanner/YKPathUtil.h"
#include "UI/Button.h"

std::shared_ptr<ui::Button> YKUIUtil::backButton() {
    auto button = std::make_shared<ui::Button>(ui::Rect(5, 7, 50, 30));
    button->setTitle(YKText("Back"));
    button->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    button->setTitleEdgeInsets({0, 10, 0, 0});
    button->setBackgroundImage(ui::Image::imageNamed("Barcode.bundle/yk_com_back.png"));
    button->setBackgroundImage(ui::Image::imageNamed("Barcode.bundle/yk_com_back_h.png"), ui::ControlStateHighlighted);
    return button;
}
