#include "TrelvaneWorks/VaultButton.h"

#include "UI/Button.h"
#include "UI/Image.h"

std::shared_ptr<ui::Button> vaultButton(const ui::Rect& frame, const char* normalImage, const char* heldImage,
                                        const std::string& title, const ui::Font& font) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBackgroundImage(ui::Image::imageNamed(normalImage), ui::ControlStateNormal);
    b->setBackgroundImage(ui::Image::imageNamed(heldImage), ui::ControlStateHighlighted);
    b->setTitle(title);
    b->titleLabel().setFont(font);
    b->setTitleColor(ui::Color::whiteColor());
    return b;
}
