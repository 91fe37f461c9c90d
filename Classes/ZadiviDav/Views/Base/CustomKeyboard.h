#pragma once
// The base of the app's own on-screen keyboards: key buttons tagged from 100 by their index, a table
// of key codes (one signed byte each, written in decimal) and the delegate that hears every press.
// No system keyboard takes part in typing a password: the screen that owns the field turns the
// codes into text.
#include <memory>
#include <string>
#include <vector>

#include "UI/View.h"

namespace ui {
class Button;
class Control;
class ImageView;
}  // namespace ui

class CustomKeyboard;

// Key codes: printable ASCII 32 to 126, and these.
namespace KeyCode {
constexpr signed char kShift = 15;
constexpr signed char kLayoutSwitch = 16;
constexpr signed char kDelete = 127;
}  // namespace KeyCode

class CustomKeyboardDelegate {
public:
    virtual ~CustomKeyboardDelegate() = default;
    virtual void clickedKey(signed char key, CustomKeyboard& keyboard) { (void)key, (void)keyboard; }
};

class CustomKeyboard : public ui::View {
public:
    ~CustomKeyboard() override;
    std::string className() const override { return "CustomKeyboard"; }

    CustomKeyboardDelegate* delegate() const { return delegate_; }
    void setDelegate(CustomKeyboardDelegate* d) { delegate_ = d; }  // not owned

    const std::vector<std::string>& arrayKeyboardValues() const { return arrayKeyboardValues_; }
    void setArrayKeyboardValues(std::vector<std::string> values) { arrayKeyboardValues_ = std::move(values); }
    int intStartTag() const { return intStartTag_; }
    int intTotalKeys() const { return intTotalKeys_; }
    ui::ImageView& imgvKeyboardNormal() { return *imgvKeyboardNormal_; }
    const std::vector<std::shared_ptr<ui::Button>>& marrayKeyBtns() const { return marrayKeyBtns_; }

    // The steps a subclass overrides, in their order of use.
    virtual int getTotalKeys() { return 0; }
    virtual void setUpKeyBtns();
    virtual std::shared_ptr<ui::Button> getKeyBtnWithIndex(int index);
    virtual void layoutKeyBtns() {}
    virtual void keybtnClick(ui::Button& sender);
    virtual signed char getRealKeyValue(int index) { (void)index; return 0; }

protected:
    explicit CustomKeyboard(const ui::Rect& frame);
    // What initWithFrame: does after the view exists; subclasses run it from their factory, once
    // the object is whole (their overrides take part).
    virtual void initWithFrame();
    void setIntTotalKeys(int n) { intTotalKeys_ = n; }
    std::vector<std::shared_ptr<ui::Button>>& keyButtons() { return marrayKeyBtns_; }
    // The touch-up-inside action every key button gets.
    void addKeyAction(ui::Button& button);

private:
    std::shared_ptr<ui::ImageView> imgvKeyboardNormal_;
    std::vector<std::shared_ptr<ui::Button>> marrayKeyBtns_;
    std::vector<std::string> arrayKeyboardValues_;
    int intStartTag_ = 100;
    int intTotalKeys_ = 0;
    CustomKeyboardDelegate* delegate_ = nullptr;
};
