/*
 * Withdraws edit actions on secure entry; a later setShowMenu call overrides that until
 * setSecureTextEntry runs again.
 */
#include "AccountCentre/UCTextField.h"

void UCTextField::setSecureTextEntry(bool secure) {
    ui::TextField::setSecureTextEntry(secure);
    showMenu_ = !secure;
}

bool UCTextField::canPerformAction(const std::string& action) const {
    return showMenu_ && ui::TextField::canPerformAction(action);
}
