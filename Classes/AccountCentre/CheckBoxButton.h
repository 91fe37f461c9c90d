#pragma once
// A check box with a title beside it. It does not toggle itself: its owner hears the tap and sets
// the opposite state.
#include <memory>
#include <string>

#include "UI/Control.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class CheckBoxButton : public ui::Control {
public:
    explicit CheckBoxButton(const ui::Rect& frame);
    ~CheckBoxButton() override;
    std::string className() const override { return "CheckBoxButton"; }

    bool isChecked() const { return isChecked_; }
    // Stores the state and shows the ticked or the empty box.
    void setCheck(bool checked);
    ui::ImageView& imgvCheckBox() const { return *imgvCheckBox_; }
    ui::Label& lblTitle() const { return *lblTitle_; }

private:
    std::shared_ptr<ui::ImageView> imgvCheckBox_;
    std::shared_ptr<ui::Label> lblTitle_;
    bool isChecked_ = false;
};
