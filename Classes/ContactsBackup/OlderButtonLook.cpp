/*
 * Creates a transparent label on a button, with an optional white shadow one point below the text.
 */
#include "ContactsBackup/OlderButtonLook.h"

#include "UI/Label.h"

namespace olderbutton {

std::shared_ptr<ui::Label> addLabel(ui::View& button, const ui::Rect& frame, const ui::Font& font,
                                    const ui::Color& color, bool shadow) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    if (shadow) {
        label->setShadowColor(ui::Color::whiteColor());
        label->setShadowOffset({0, 1});
    }
    button.addSubview(label);
    // The button has the label as a subview; the caller gets it to set its text.
    return label;
}

}  // namespace olderbutton
