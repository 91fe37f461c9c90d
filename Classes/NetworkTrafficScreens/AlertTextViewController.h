#pragma once
// A small modal box for typing one number: a title, a field on the number pad, and Cancel and
// Confirm picture buttons. Whole-number mode keeps the value between bounds; decimal mode limits
// the length and lays a decimal-point key over the number pad. The confirmed text goes to the
// delegate unparsed. A box is shown once; callers make a new one for every edit.
#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NotificationCenter.h"
#include "UI/AlertView.h"
#include "UI/TextField.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class AlertTexttDelegate {
public:
    virtual ~AlertTexttDelegate() = default;
    virtual void setTextFieldValue(const std::string& text) = 0;
};

class AlertTextViewController : public ui::ViewController,
                                public ui::TextFieldDelegate,
                                public ui::AlertViewDelegate {
public:
    AlertTextViewController();
    ~AlertTextViewController() override;
    std::string className() const override { return "AlertTextViewController"; }

    ui::Label& lblTitle() const { return *lblTitle_; }
    ui::TextField& myTextField() const { return *myTextField_; }
    ui::Button& cancleBtn() const { return *cancleBtn_; }
    ui::Button& confirmBtn() const { return *confirmBtn_; }
    bool isInteger = false;
    std::int32_t minValue = 0, maxValue = 0;
    const std::string& enteredText() const { return enteredText_; }
    ui::AlertView* alertView() const { return alertView_.get(); }
    // The decimal-point key, once made.
    ui::Button* pointKey() const { return pointKey_.get(); }

    // Shows the box; until it closes it keeps itself alive. The delegate is not owned.
    void alert(AlertTexttDelegate* delegate);
    void willPresentAlertView(ui::AlertView& alert) override;
    void confirmBtnDidTapped();
    void cancleBtnDidTapped();
    void _resignActive();

    std::optional<bool> textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                               const std::string& replacement) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    void keyboardWillShow();
    void keyboardWillHide();
    void showKeyboardNumberPadWithAnimation(bool animated);
    bool hasFloatChar() const;
    void setfloatChar();

private:
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::TextField> myTextField_;
    std::shared_ptr<ui::Button> cancleBtn_, confirmBtn_, pointKey_;
    std::string enteredText_;
    AlertTexttDelegate* delegate_ = nullptr;
    std::shared_ptr<ui::AlertView> alertView_;
    ui::TextField* editing_ = nullptr;
    std::shared_ptr<AlertTextViewController> self_;
    fnd::NotificationCenter::Token resignObserver_ = 0, showObserver_ = 0, hideObserver_ = 0;
    bool keyboardShown_ = false, keyboardHidden_ = false;
};
