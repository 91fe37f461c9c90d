#pragma once
// A system text field that shows a warning in its placeholder, in the warning colour with a border
// of that colour, and has the restricted edit menu of LabelTextField. Its text starts 3 points in.
#include <string>

#include "UI/TextField.h"

class TextFieldWarning : public ui::TextField {
public:
    explicit TextFieldWarning(const ui::Rect& frame);
    std::string className() const override { return "TextFieldWarning"; }

    bool canPaste() const { return canPaste_; }
    void setCanPaste(bool can) { canPaste_ = can; }
    bool showMenu() const { return showMenu_; }
    void setShowMenu(bool show) { showMenu_ = show; }
    bool isWarning() const { return isWarning_; }

    // Marks the field: warning border, no text, the warning as placeholder.
    void setWarning(const std::string& warning);
    // Stores the flag and gives the border the warning or the normal colour.
    void setBorderColor(bool warning);

    bool canPerformAction(const std::string& action) const override;
    void drawPlaceholderInRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    bool canPaste_ = true;
    bool showMenu_ = true;
    bool isWarning_ = false;
};
