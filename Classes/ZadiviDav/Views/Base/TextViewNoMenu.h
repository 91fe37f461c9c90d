#pragma once
// The text view inside the protected password field: its edit menu can be switched off, and then
// no long press shows one and nothing can be pasted.
#include "UI/TextView.h"

class TextViewNoMenu : public ui::TextView {
public:
    using ui::TextView::TextView;
    std::string className() const override { return "TextViewNoMenu"; }

    bool showMenu() const { return showMenu_; }
    void setShowMenu(bool show) { showMenu_ = show; }

    // With the menu off: no action, and the shared menu is taken away.
    bool canPerformAction(const std::string& action) const override;

private:
    bool showMenu_ = false;
};
