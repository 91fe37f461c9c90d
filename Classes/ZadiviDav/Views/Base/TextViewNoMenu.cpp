/*
 * Refuses each edit action while the menu is switched off and hides the shared menu too; otherwise
 * the base class decides.
 */
#include "ZadiviDav/Views/Base/TextViewNoMenu.h"

#include "UI/MenuController.h"

bool TextViewNoMenu::canPerformAction(const std::string& action) const {
    if (!showMenu_) {
        ui::MenuController::sharedMenuController().setMenuVisible(false);
        return false;
    }
    return ui::TextView::canPerformAction(action);
}
