#pragma once
// A system text field with a label as its left view and a restricted edit menu: paste can be
// forbidden, copy, select and select-all are offered as the field itself allows, cut and every
// other action never.
#include <memory>
#include <string>

#include "UI/TextField.h"

namespace ui {
class Label;
}

// The restricted menu's answer, shared by the fields that have one: with the menu off, nothing (and
// the shared menu is taken away).
bool restrictedEditMenuAllows(const ui::TextField& field, bool showMenu, bool canPaste, const std::string& action);

class LabelTextField : public ui::TextField {
public:
    explicit LabelTextField(const ui::Rect& frame);
    std::string className() const override { return "LabelTextField"; }

    ui::Label& lblLeftIndicator() const { return *lblLeftIndicator_; }
    bool canPaste() const { return canPaste_; }
    void setCanPaste(bool can) { canPaste_ = can; }
    bool showMenu() const { return showMenu_; }
    void setShowMenu(bool show) { showMenu_ = show; }

    bool canPerformAction(const std::string& action) const override;

private:
    std::shared_ptr<ui::Label> lblLeftIndicator_;
    bool canPaste_ = true;
    bool showMenu_ = true;
};
