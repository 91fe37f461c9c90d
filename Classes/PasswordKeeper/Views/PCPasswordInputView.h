#pragma once
// The safe door of the keeper's password screens: a background, a line and a logo, one masked
// password field fed from the app's own keyboard and, on the right, a belt whose buckle the user
// presses to go on. Opening the door slides the field away and swings the belt down about its
// bottom-right corner. The door only draws, holds the typed text and animates; its controller
// decides.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PasswordKeeper/Views/BaseView.h"
#include "UI/Color.h"

namespace ui {
class Button;
class Image;
class ImageView;
}  // namespace ui
class PwdTextField;

class PCPasswordInputView : public BaseView {
public:
    // Typing stops at this many characters.
    static constexpr std::size_t kMaxTyped = 12;

    explicit PCPasswordInputView(const ui::Rect& frame);
    std::string className() const override { return "PCPasswordInputView"; }

    // Null on a door without a field.
    PwdTextField* txtfPwd() const { return txtfPwd_.get(); }
    ui::Button& btnRightInside() const { return *btnRightInside_; }
    // Null until the first setUpReturnButtonWithTarget.
    ui::Button* btnTopRet() const { return btnTopRet_.get(); }
    ui::ImageView& imgvLogo() const { return *imgvLogo_; }

    // Nothing shows the field's stored placeholder again.
    void showPlaceHolder(const std::optional<std::string>& placeholder);
    void setPlaceHolder(const std::string& placeholder);
    // A text is inserted at the caret; an empty one clears the field.
    void setTxtFValue(const std::string& value);
    // Inserts at the caret only while the field holds fewer than 12 characters.
    void appendTxtfValue(const std::string& value);
    std::string getPassword() const;
    void removeACharFromPassword();
    // A typed key: the character is appended, and a warning the field showed while empty goes.
    void typeCharacter(char c);
    // The delete key: on an empty field the warning gives way to the placeholder; otherwise the
    // last character goes.
    void deleteBackward();
    // The warning replaces the field's text.
    void showWarningMessage(const std::string& message, const ui::Color& color);
    void clearTxtfPwdWarningWithResetRotation(bool reset);
    void btnClearClick();
    // Whether the field gave up the keyboard (false when it did not hold it).
    bool resignInputFirstResponder();
    bool becomeInputFirstResponder();

    void addRightBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    // Makes the return button on the first call, then adds the action.
    void setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events);

    // 0.15 s: the field slides out to the right; then 0.3 s: the belt turns a quarter clockwise about
    // its bottom-right corner; then both are hidden and `done` runs.
    void doUnpackAnimationWithCompletionhandler(std::function<void()> done);

protected:
    // The confirmation door has neither.
    void removeFieldAndBelt();

private:
    std::shared_ptr<PwdTextField> txtfPwd_;
    std::shared_ptr<ui::Button> btnRightInside_, btnTopRet_;
    std::shared_ptr<ui::View> vLine_;
    std::shared_ptr<ui::ImageView> imgvLogo_;
};
