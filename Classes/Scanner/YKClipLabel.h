#pragma once
// A label whose text can be copied: a tap shows the edit menu with Copy alone.
#include "UI/Label.h"

class YKClipLabel : public ui::Label {
public:
    explicit YKClipLabel(const ui::Rect& frame = {});
    std::string className() const override { return "YKClipLabel"; }

    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const std::string& action) const override;
    bool performEditAction(const std::string& action) override;

private:
    void handleTap();
};
