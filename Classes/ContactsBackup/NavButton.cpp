/*
 * Puts a green title and an indicator view on a custom button, and fixes the place of its picture.
 */
#include "ContactsBackup/NavButton.h"

#include "ContactsBackup/OlderButtonLook.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

NavButton::NavButton(const ui::Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) {
    titleLabel_ = olderbutton::addLabel(*this, ui::Rect(81, 20, 150, 20), ui::Font::boldSystemFontOfSize(20),
                                        olderbutton::kGreenTitle, false);
    indicatorImageView_ = std::make_shared<ui::ImageView>();
    addSubview(indicatorImageView_);
}

void NavButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    // Set after the base layout, which could otherwise move the picture again.
    imageView().setFrame(ui::Rect(20, 10, 40, 40));
}
