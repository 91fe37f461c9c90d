#pragma once
#include "TrelvaneWorks/CustomButton.h"

// A tab of the kit's tab strips; no look of its own beyond its base.
class CustomTabItem : public CustomButton {
public:
    using CustomButton::CustomButton;
    std::string className() const override { return "CustomTabItem"; }
};
