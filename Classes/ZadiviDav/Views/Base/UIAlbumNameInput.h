#pragma once
// The vault's pop-up name entry: a dark layer over the window and, above the keyboard, a bar with
// one text field and a small button (hide the keyboard, or confirm). Every keystroke is checked
// against the name rule: digits, ASCII letters, the underscore and the CJK ideographs U+4E00 to
// U+9FFF, at most 12 length units (an ideograph counts 1, anything else a half); a keystroke that
// breaks it is refused with an alert. It stores nothing: the owner (its delegate) reads the field
// when the user confirms and closes the input.
//
// Albums are named with it, and recordings renamed.
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NotificationCenter.h"
#include "UI/Keyboard.h"
#include "UI/TextField.h"

namespace ui {
class AlertView;
class Button;
class Toolbar;
class View;
}  // namespace ui

class UIAlbumNameInput;

// The optional answers say "not answered" with none.
class UIAlbumNameInputDelegate {
public:
    virtual ~UIAlbumNameInputDelegate() = default;
    virtual std::optional<ui::KeyboardType> keyBoardType(UIAlbumNameInput&) { return std::nullopt; }
    virtual std::optional<ui::KeyboardAppearance> keyBoardAppearance(UIAlbumNameInput&) { return std::nullopt; }
    // The Done key and the confirm button: the owner reads the text, acts and closes the input;
    // the answer is the field's answer to the return key.
    virtual std::optional<bool> keyBoardShouldReturn(UIAlbumNameInput&, ui::TextField&) { return std::nullopt; }
    virtual void uiWillAppear(UIAlbumNameInput&) {}
    virtual void uiDidAppear(UIAlbumNameInput&) {}
    virtual void uiWillDisappear(UIAlbumNameInput&) {}
    virtual void uiDidDisappear(UIAlbumNameInput&) {}
    // Whether a tap outside and the bar's button cancel the entry.
    virtual std::optional<bool> canBeCanceled(UIAlbumNameInput&) { return std::nullopt; }
    // The message for a too-long name (the owner's own, else the album one).
    virtual std::optional<std::string> getExceedLengthLimitationWarning(UIAlbumNameInput&) { return std::nullopt; }
};

class UIAlbumNameInput : public ui::TextFieldDelegate, public std::enable_shared_from_this<UIAlbumNameInput> {
public:
    static constexpr double kBarHeight = 55;
    static constexpr double kMaxLengthUnits = 12;
    // With this tag an entry that cannot be cancelled gets the confirm button.
    static constexpr int kConfirmTag = 9;

    // The title is not shown; the placeholder is the field's.
    UIAlbumNameInput(const std::string& title, UIAlbumNameInputDelegate* delegate, const std::string& placeholder);
    ~UIAlbumNameInput() override;
    UIAlbumNameInput(const UIAlbumNameInput&) = delete;
    UIAlbumNameInput& operator=(const UIAlbumNameInput&) = delete;

    void showKeyBoard();
    void passWordInputExit();
    void passWordInputExitWithoutAnimation();
    // The confirm button's action.
    void textFieldShouldReturnManual();

    // The name rule for one keystroke that puts `replacement` into a field holding `current`:
    // empty when accepted, else the refusal (the character rule first, then the length).
    enum class Refusal { None, Character, Length };
    static Refusal checkKeystroke(const std::string& current, const std::string& replacement);

    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    std::optional<bool> textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                               const std::string& replacement) override;

    UIAlbumNameInputDelegate* delegate() const { return delegate_; }
    void setDelegate(UIAlbumNameInputDelegate* d) { delegate_ = d; }  // not owned
    int tag = 0;
    const std::string& titletext() const { return titletext_; }
    ui::TextField& albumNameField() const { return *albumNameField_; }
    ui::Toolbar& toolbar() const { return *toolbar_; }
    ui::View& topView() const { return *topView_; }
    ui::Button* touchBtn() const { return touchBtn_.get(); }
    // The bar's small button, once the keyboard is up.
    ui::Button* keyboardButton() const { return keyboardButton_.get(); }
    ui::AlertView* alertView() const { return alertView_.get(); }
    bool isShown() const { return shown_; }

private:
    bool cancelable() const;
    void keyboardWillShow(const fnd::Notification& n);
    void keyboardDidShow();
    void showRefusal(const std::string& message, const std::string& button);
    // The first steps of both ways of closing; false when the input is not shown.
    bool beginClosing();
    void finishClosing();

    UIAlbumNameInputDelegate* delegate_;
    std::string titletext_;
    std::shared_ptr<ui::Toolbar> toolbar_;
    std::shared_ptr<ui::TextField> albumNameField_;
    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::Button> touchBtn_, keyboardButton_;
    std::shared_ptr<ui::AlertView> alertView_;
    bool shown_ = false;
    char observers_ = 0;  // owner tag of the keyboard observers
};
