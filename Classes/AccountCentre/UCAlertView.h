#pragma once
// An alert with a text field under its title, the field's delegate being the alert's. Nothing in
// the app opens one; it is kept for a screen step that would ask for a single text.
#include <memory>
#include <string>
#include <vector>

#include "UI/AlertView.h"

namespace ui {
class TextField;
}

class UCAlertView : public ui::AlertView {
public:
    // The message is not shown: two line breaks make room for the field.
    UCAlertView(const std::string& title, const std::string& message, ui::AlertViewDelegate* delegate,
                const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);
    ~UCAlertView() override;
    std::string className() const override { return "UCAlertView"; }

    ui::TextField& txtField() const { return *txtField_; }

private:
    std::shared_ptr<ui::TextField> txtField_;
};
