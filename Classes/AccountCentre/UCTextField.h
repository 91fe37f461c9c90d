#pragma once
// The account centre's text field: a length limit that the step form enforces and an edit menu
// that a secure field does not offer.
#include <string>

#include "UI/TextField.h"

class UCTextField : public ui::TextField {
public:
    using ui::TextField::TextField;
    std::string className() const override { return "UCTextField"; }

    // The longest text the step form accepts, in UTF-16 units; 0 for no limit.
    unsigned maxLen() const { return maxLen_; }
    void setMaxLen(unsigned n) { maxLen_ = n; }
    bool showMenu() const { return showMenu_; }
    void setShowMenu(bool show) { showMenu_ = show; }
    // Also takes the edit menu away while secure, and brings it back otherwise.
    void setSecureTextEntry(bool secure) override;
    // Without the menu no edit action is offered.
    bool canPerformAction(const std::string& action) const override;

private:
    unsigned maxLen_ = 0;
    bool showMenu_ = true;
};
