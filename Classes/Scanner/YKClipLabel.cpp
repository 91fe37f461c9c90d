/*
 * Makes a label answer a tap with the shared edit menu, whose copy action puts the label's text on
 * the general pasteboard.
 */
#include "Scanner/YKClipLabel.h"

#include "UI/GestureRecognizer.h"
#include "UI/MenuController.h"
#include "UI/Pasteboard.h"

YKClipLabel::YKClipLabel(const ui::Rect& frame) : ui::Label(frame) {
    setUserInteractionEnabled(true);
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { handleTap(); }));
}

void YKClipLabel::handleTap() {
    // The menu sends its actions to the first responder, so this comes before showing it.
    becomeFirstResponder();
    auto& menu = ui::MenuController::sharedMenuController();
    // frame() is in the superview's coordinates, hence the superview beside it.
    menu.setTargetRect(frame(), superview());
    menu.setMenuVisible(true, true);
}

bool YKClipLabel::canPerformAction(const std::string& action) const { return action == "copy:"; }

bool YKClipLabel::performEditAction(const std::string& action) {
    if (action != "copy:") return false;
    ui::Pasteboard::generalPasteboard().setString(text());
    return true;
}
