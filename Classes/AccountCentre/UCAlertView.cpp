/*
 * Lays a text field over a standard alert, in the blank space held open by two line breaks.
 */
#include "AccountCentre/UCAlertView.h"

#include "UI/TextField.h"

UCAlertView::UCAlertView(const std::string& title, const std::string&, ui::AlertViewDelegate* delegate,
                         const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : ui::AlertView(title, "\n\n", delegate, cancelButtonTitle, otherButtonTitles) {
    // The frame is fixed, from y 58 to 83, and is not moved for a longer title.
    txtField_ = std::make_shared<ui::TextField>(ui::Rect(16, 58, 252, 25));
    txtField_->setFont(ui::Font::systemFontOfSize(18));
    txtField_->setBackgroundColor(ui::Color::whiteColor());
    txtField_->keyboardAppearance = ui::KeyboardAppearance::Alert;
    // The alert's delegate is also the field's when it hears the field.
    txtField_->setDelegate(dynamic_cast<ui::TextFieldDelegate*>(delegate));
    addSubview(txtField_);
}

UCAlertView::~UCAlertView() = default;
