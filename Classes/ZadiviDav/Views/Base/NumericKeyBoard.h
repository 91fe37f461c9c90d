#pragma once
// A numeric pad of four rows of three keys ("1" to "9", then a cancel key, "0" and delete). No screen
// shows it; a key press reports the key's tag less 100 (so "1" to "9" report 1 to 9, "0" 0, the
// cancel key 10 and delete 12).
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

class NumericKeyBoard;

class NumericKeyBoardDelegate {
public:
    virtual ~NumericKeyBoardDelegate() = default;
    // Named apart from the character keyboards' clickedKey: a screen hears both kinds of keyboard,
    // and one name for both would hide one behind the other.
    virtual void clickedNumericKey(int key, NumericKeyBoard& keyboard) { (void)key, (void)keyboard; }
};

class NumericKeyBoard : public ui::View {
public:
    // Framed (0, 264, 320, 216) with its keys laid out.
    explicit NumericKeyBoard(NumericKeyBoardDelegate* delegate);
    ~NumericKeyBoard() override;
    std::string className() const override { return "NumericKeyBoard"; }

    NumericKeyBoardDelegate* delegate() const { return delegate_; }
    void setDelegate(NumericKeyBoardDelegate* d) { delegate_ = d; }  // not owned

    // The normal-state title of the cancel key (tag 110).
    void setLeftBtnTitle(const std::string& title);
    void btnClick(ui::Button& sender);

private:
    void setUpLayout();
    NumericKeyBoardDelegate* delegate_ = nullptr;
};
