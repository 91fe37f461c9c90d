#pragma once
// A system text field with a label on its left and a button on its right, content centred
// vertically; its edit menu is the platform's.
#include <functional>
#include <memory>

#include "UI/Control.h"
#include "UI/TextField.h"

namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui

class LabelBtnTextField : public ui::TextField {
public:
    explicit LabelBtnTextField(const ui::Rect& frame);
    std::string className() const override { return "LabelBtnTextField"; }

    ui::Label& lblLeftIndicator() const { return *lblLeftIndicator_; }
    ui::Button& btnRight() const { return *btnRight_; }

    void addRightBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    // The second argument is a control state.
    void setRightBtnBackgroundImage(std::shared_ptr<const ui::Image> image, unsigned state);
    void setRightBtnImage(std::shared_ptr<const ui::Image> image, unsigned state);

private:
    std::shared_ptr<ui::Label> lblLeftIndicator_;
    std::shared_ptr<ui::Button> btnRight_;
};
