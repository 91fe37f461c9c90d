#pragma once
// The keyboard of every password screen: a letters layout (26 lower-case letters, shift, delete,
// layout switch and seven signs) and a numeric-sign layout (digits, delete, layout switch), with
// shift, key pop-ups and a click sound. Key buttons are reused across layout switches: a switch only
// restyles, reframes and re-adds them and takes the surplus out of the view.
//
// The driver types on it by pressing keys (ui::KeyInput): a layout or shift key first where the
// character needs one.
#include <map>
#include <memory>
#include <string>

#include "UI/KeyInput.h"
#include "ZadiviDav/Views/Base/CustomKeyboard.h"

namespace ui {
class Image;
}
class KeyboardButton;

class KeyboardASCIINumericSign : public CustomKeyboard, public ui::KeyInput {
public:
    // Starts in the letters layout with shift off.
    static std::shared_ptr<KeyboardASCIINumericSign> create(const ui::Rect& frame);
    std::string className() const override { return "KeyboardASCIINumericSign"; }

    static constexpr int kLettersKeys = 36;
    static constexpr int kNumericSignKeys = 12;

    bool isNumbericSignKeyboard() const { return numericSign_; }
    // A change turns shift off first (in the old layout), then loads the new layout's codes and lays
    // the keys out again.
    void setIsNumbericSignKeyboard(bool numericSign);
    bool shiftHighlighted() const { return shift_; }
    void setShiftHighlighted(bool on);

    // The normal-state title of the special key stored under "8", "16" and "10". Only the layout
    // switch ("16") exists, so the left and right titles change nothing.
    void setLeftBtnTitle(const std::string& title);
    void setMiddleBtnTitle(const std::string& title);
    void setRightBtnTitle(const std::string& title);

    // The key's rectangle in the current layout; the zero rectangle outside it.
    ui::Rect getKeyBtnFrameWithIndex(int index) const;
    // The button showing key `index` of the current layout, or null.
    ui::Button* keyButtonAtIndex(int index) const;
    // The special keys by code in decimal ("16" the layout switch).
    const std::map<std::string, std::shared_ptr<ui::Button>>& mdictSpecialKeybtns() const { return special_; }

    int getTotalKeys() override { return kLettersKeys; }
    std::shared_ptr<ui::Button> getKeyBtnWithIndex(int index) override;
    void layoutKeyBtns() override;
    void keybtnClick(ui::Button& sender) override;
    signed char getRealKeyValue(int index) override;
    void playBtnClickAudio();

    Press nextKeyFor(const std::string& character) override;

protected:
    explicit KeyboardASCIINumericSign(const ui::Rect& frame);
    void initWithFrame() override;

private:
    void loadImages();
    int switchIndex() const { return numericSign_ ? 9 : 28; }
    int indexOfCode(int code) const;
    void applyShiftImages(ui::Button& shiftKey) const;
    void setSpecialTitle(const char* code, const std::string& title);

    std::shared_ptr<const ui::Image> imgDarkGrayKey_, imgLightGrayKey_, imgGreenKey_, imgExtraSelected_;
    std::shared_ptr<const ui::Image> imgShift_, imgShiftSelected_, imgDelete_, imgDeleteSelected_;
    std::map<std::string, std::shared_ptr<ui::Button>> special_;
    bool numericSign_ = false;
    bool shift_ = false;
};
