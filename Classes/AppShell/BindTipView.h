#pragma once
// A tip bubble: a stretched "tips.png" with a red-brown bold text, a separator and a close button
// whose action the owner adds.
#include <memory>

#include "UI/ImageView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class BindTipView : public ui::ImageView {
public:
    explicit BindTipView(const ui::Rect& frame);
    std::string className() const override { return "BindTipView"; }
    ui::Label& lblContent() const { return *lblContent_; }
    ui::Button& btnClose() const { return *btnClose_; }
    // Fits the label to its text; the view's height becomes the label's plus 19.
    void sizeToFit();

private:
    std::shared_ptr<ui::Label> lblContent_;
    std::shared_ptr<ui::Button> btnClose_;
};
