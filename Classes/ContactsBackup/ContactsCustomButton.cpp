/*
 * Builds a button with a fixed layout: the two labels get their frames once in the constructor,
 * while the picture is placed again at each layout pass.
 */
#include "ContactsBackup/ContactsCustomButton.h"

#include "ContactsBackup/OlderButtonLook.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

ContactsCustomButton::ContactsCustomButton(const ui::Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) {
    textLabel_ = olderbutton::addLabel(*this, ui::Rect(75, 11, 150, 16), ui::Font::boldSystemFontOfSize(17),
                                       olderbutton::kGreenTitle, true);
    detailTextLabel_ = olderbutton::addLabel(*this, ui::Rect(75, 32, 205, 15), ui::Font::systemFontOfSize(14),
                                             olderbutton::kDarkDetail, true);
}

void ContactsCustomButton::layoutSubviews() {
    // The base layout goes first, so that the picture frame set below has the last word.
    ui::Button::layoutSubviews();
    imageView().setFrame(ui::Rect(25, 15, 28, 28));
}
