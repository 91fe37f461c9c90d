#pragma once
// A figure label: its own text, then a figure in a digital face and a unit after it.
#include <memory>

#include "UI/Label.h"

class CustomLabel : public ui::Label {
public:
    explicit CustomLabel(const ui::Rect& frame);
    std::string className() const override { return "CustomLabel"; }
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& contextLabel() const { return contextLabel_; }
    const std::shared_ptr<ui::Label>& unitLabel() const { return unitLabel_; }

private:
    std::shared_ptr<ui::Label> contextLabel_, unitLabel_;
};
