/*
 * Builds the text field's two side views and passes the button's target and images straight on to
 * it.
 */
#include "ZadiviDav/Views/Base/LabelBtnTextField.h"

#include "UI/Button.h"
#include "UI/Label.h"

LabelBtnTextField::LabelBtnTextField(const ui::Rect& frame) : ui::TextField(frame) {
    contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
    lblLeftIndicator_ = std::make_shared<ui::Label>();
    lblLeftIndicator_->setBackgroundColor(ui::Color::clear());
    // Neither side view gets a frame here; sizing them is left to the owner through the accessors.
    setLeftView(lblLeftIndicator_);
    leftViewMode = ui::TextFieldViewMode::Always;
    btnRight_ = std::make_shared<ui::Button>();
    setRightView(btnRight_);
    rightViewMode = ui::TextFieldViewMode::Always;
}

// The action takes no arguments, so a handler that needs the button must capture what it uses.
void LabelBtnTextField::addRightBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnRight_->addTarget(owner, std::move(action), events);
}

void LabelBtnTextField::setRightBtnBackgroundImage(std::shared_ptr<const ui::Image> image, unsigned state) {
    btnRight_->setBackgroundImage(std::move(image), state);
}

void LabelBtnTextField::setRightBtnImage(std::shared_ptr<const ui::Image> image, unsigned state) {
    btnRight_->setImage(std::move(image), state);
}
