/*
 * Places an icon and a blue label at fixed positions in a custom button, with the icon ending 6
 * points before the label.
 */
#include "ContactsBackup/SettingsButton.h"

#include "ContactsBackup/OlderButtonLook.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

SettingsButton::SettingsButton(const ui::Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) {
    titleLabel_ = olderbutton::addLabel(*this, ui::Rect(31, 7, 60, 17), ui::Font::systemFontOfSize(15),
                                        ui::Color::rgb255(51, 112, 161), false);
}

void SettingsButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    // Set after the base layout so that this frame is the one that stays.
    imageView().setFrame(ui::Rect(6, 7, 19, 19));
}
