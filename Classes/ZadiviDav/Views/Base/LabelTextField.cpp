/*
 * Answers edit menu queries from a short list of actions, narrowed by the field's two flags.
 */
#include "ZadiviDav/Views/Base/LabelTextField.h"

#include "UI/Label.h"
#include "UI/MenuController.h"

bool restrictedEditMenuAllows(const ui::TextField& field, bool showMenu, bool canPaste, const std::string& action) {
    if (!showMenu) {
        // Even a mere query hides the shared menu while showMenu is off.
        ui::MenuController::sharedMenuController().setMenuVisible(false);
        return false;
    }
    // The qualified call skips virtual dispatch; a plain one would re-enter LabelTextField's
    // override and recurse without end.
    if (action == "paste:") return canPaste && field.ui::TextField::canPerformAction(action);
    if (action == "copy:" || action == "select:" || action == "selectAll:") return field.ui::TextField::canPerformAction(action);
    return false;
}

LabelTextField::LabelTextField(const ui::Rect& frame) : ui::TextField(frame) {
    lblLeftIndicator_ = std::make_shared<ui::Label>();
    lblLeftIndicator_->setBackgroundColor(ui::Color::clear());
    setLeftView(lblLeftIndicator_);
    leftViewMode = ui::TextFieldViewMode::Always;
}

bool LabelTextField::canPerformAction(const std::string& action) const {
    return restrictedEditMenuAllows(*this, showMenu_, canPaste_, action);
}
