#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"

#include <cctype>
#include <cstring>

#include "AppShell/Configuration.h"
#include "Device/AudioPlayer.h"
#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/KeyboardButton.h"

namespace {

// Key codes of the two layouts, by key index, written in decimal as the keyboard keeps them.
const std::vector<std::string>& lettersValues() {
    static const std::vector<std::string> v = {
        "113", "119", "101", "114", "116", "121", "117", "105", "111", "112",  // q .. p
        "97",  "115", "100", "102", "103", "104", "106", "107", "108",         // a .. l
        "15",                                                                   // shift
        "122", "120", "99",  "118", "98",  "110", "109",                        // z .. m
        "127",                                                                  // delete
        "16",                                                                   // layout switch
        "64",  "35",  "36",  "37",  "94",  "38",  "42"};                        // @ # $ % ^ & *
    return v;
}

const std::vector<std::string>& numericSignValues() {
    static const std::vector<std::string> v = {"49", "50", "51", "52", "53", "54", "55", "56", "57", "16", "48", "127"};
    return v;
}

constexpr int kShiftIndex = 19;
constexpr int kDeleteIndex = 27;
constexpr int kNumericDeleteIndex = 11;
constexpr std::uint32_t kKeyClickSound = 1104;

std::shared_ptr<ui::Image> bundlePicture(const char* name) { return ui::Image::imageFromBundleFile(name); }

}  // namespace

std::shared_ptr<KeyboardASCIINumericSign> KeyboardASCIINumericSign::create(const ui::Rect& frame) {
    std::shared_ptr<KeyboardASCIINumericSign> k(new KeyboardASCIINumericSign(frame));
    k->initWithFrame();
    return k;
}

KeyboardASCIINumericSign::KeyboardASCIINumericSign(const ui::Rect& frame) : CustomKeyboard(frame) {}

void KeyboardASCIINumericSign::initWithFrame() {
    // The images and the letters table first: making the key buttons uses them.
    loadImages();
    setArrayKeyboardValues(lettersValues());
    numericSign_ = false;
    CustomKeyboard::initWithFrame();
    imgvKeyboardNormal().setImage(kit::stretchable(bundlePicture("keyboardbg.png"), 5, 0));
    layoutKeyBtns();
}

void KeyboardASCIINumericSign::loadImages() {
    imgDarkGrayKey_ = kit::stretchable(bundlePicture("keyboarddarkgraybtn.png"), 10, 10);
    imgLightGrayKey_ = kit::stretchable(bundlePicture("keyboardlightgraybtn.png"), 10, 10);
    imgGreenKey_ = kit::stretchable(bundlePicture("keyboardgreenbtn.png"), 7, 0);
    imgExtraSelected_ = kit::stretchable(bundlePicture("keybtnselected.png"), 35, 0);
    imgDelete_ = bundlePicture("keyboarddeletebtn.png");
    imgDeleteSelected_ = bundlePicture("keyboarddeleteselectedbtn.png");
    imgShift_ = bundlePicture("keyboardshiftbtn.png");
    imgShiftSelected_ = bundlePicture("keyboardshiftbtnselected.png");
}

ui::Rect KeyboardASCIINumericSign::getKeyBtnFrameWithIndex(int i) const {
    if (numericSign_) {
        if (i < 0 || i >= kNumericSignKeys) return ui::Rect();
        return ui::Rect(2 + 106 * (i % 3), 8 + 52 * (i / 3), 104, 50);
    }
    if (i >= 0 && i <= 9) return ui::Rect(2 + 32 * i, 8, 30, 41);
    if (i >= 10 && i <= 18) return ui::Rect(32 * i - 302, 61, 30, 41);
    if (i == kShiftIndex) return ui::Rect(3, 116, 39, 41);
    if (i >= 20 && i <= 26) return ui::Rect(32 * i - 590, 116, 30, 41);
    if (i == kDeleteIndex) return ui::Rect(281, 116, 39, 41);
    if (i == 28) return ui::Rect(3, 170, 74, 41);
    if (i >= 29 && i <= 35) return ui::Rect(32 * i - 846, 170, 30, 41);
    return ui::Rect();
}

std::shared_ptr<ui::Button> KeyboardASCIINumericSign::getKeyBtnWithIndex(int index) {
    if (index == switchIndex()) {
        auto& key = special_["16"];
        if (!key) {
            key = std::make_shared<ui::Button>();
            key->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
            key->setTitleColor(ui::Color::rgb255(58, 66, 80), ui::ControlStateHighlighted);
            key->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
            // The English titles are wider than the key: they shrink rather than lose letters.
            key->titleLabel().setAdjustsFontSizeToFitWidth(true);
            key->titleLabel().setMinimumFontSize(10);
            key->titleLabel().setShadowOffset({0, -1});
            key->setTitleShadowColor(ui::Color::black(), ui::ControlStateNormal);
            key->setTitleShadowColor(ui::Color::whiteColor(), ui::ControlStateHighlighted);
            key->setBackgroundImage(imgDarkGrayKey_, ui::ControlStateNormal);
            key->setBackgroundImage(imgLightGrayKey_, ui::ControlStateHighlighted);
        }
        key->setTitle(fnd::localizedString(numericSign_ ? "Alphabet Keyboard" : "Numeric Sign"));
        key->setTag(intStartTag() + index);
        addKeyAction(*key);
        return key;
    }

    auto& keys = keyButtons();
    std::size_t position = std::size_t(index < switchIndex() ? index : index - 1);
    std::shared_ptr<KeyboardButton> key;
    if (position >= keys.size()) {
        key = std::make_shared<KeyboardButton>();
        keys.push_back(key);
    } else {
        key = std::static_pointer_cast<KeyboardButton>(keys[position]);
        // A key of the other layout forgets its images and pop-up.
        key->setImage(nullptr, ui::ControlStateNormal);
        key->setImage(nullptr, ui::ControlStateHighlighted);
        key->setShowExtraSelectedImage(false);
        if (!numericSign_) {
            key->setTitleShadowColor(ui::Color::white(1, 0.75), ui::ControlStateNormal);
            key->titleLabel().setFont(ui::Font::fontWithName("Helvetica-Bold", 22));
            key->titleLabel().setShadowOffset({0, 1});
        }
    }
    if (numericSign_) {
        key->setTitleShadowColor(ui::Color::whiteColor(), ui::ControlStateNormal);
        key->titleLabel().setFont(ui::Font::fontWithName("Helvetica", 28));
        key->titleLabel().setShadowOffset({0, 1});
    }
    key->setTag(intStartTag() + index);
    addKeyAction(*key);
    return key;
}

void KeyboardASCIINumericSign::applyShiftImages(ui::Button& shiftKey) const {
    shiftKey.setImage(shift_ ? imgShiftSelected_ : imgShift_, ui::ControlStateNormal);
    shiftKey.setImage(shift_ ? imgShift_ : imgShiftSelected_, ui::ControlStateHighlighted);
}

void KeyboardASCIINumericSign::layoutKeyBtns() {
    std::size_t noted = keyButtons().size();
    for (int i = 0; i < intTotalKeys(); ++i) {
        auto key = getKeyBtnWithIndex(i);
        key->setFrame(getKeyBtnFrameWithIndex(i));
        addSubview(key);
        auto* pop = dynamic_cast<KeyboardButton*>(key.get());
        auto background = [&](const std::shared_ptr<const ui::Image>& normal, const std::shared_ptr<const ui::Image>& held) {
            key->setBackgroundImage(normal, ui::ControlStateNormal);
            key->setBackgroundImage(held, ui::ControlStateHighlighted);
        };
        auto deleteKey = [&] {
            background(imgDarkGrayKey_, imgLightGrayKey_);
            key->setTitle("");
            key->setImage(imgDelete_, ui::ControlStateNormal);
            key->setImage(imgDeleteSelected_, ui::ControlStateHighlighted);
        };
        if (i == switchIndex()) {
            background(imgDarkGrayKey_, imgLightGrayKey_);
        } else if (numericSign_) {
            if (i == kNumericDeleteIndex) {
                deleteKey();
            } else {
                background(imgLightGrayKey_, imgDarkGrayKey_);
                key->setTitle(std::string(1, char(getRealKeyValue(i))));
            }
        } else if (i == kShiftIndex) {
            background(imgDarkGrayKey_, imgDarkGrayKey_);
            key->setTitle("");
            applyShiftImages(*key);
        } else if (i == kDeleteIndex) {
            deleteKey();
        } else {
            background(imgLightGrayKey_, imgLightGrayKey_);
            // The titles are capitals whatever the shift state.
            int code = std::stoi(arrayKeyboardValues()[std::size_t(i)]);
            std::string title(1, char(std::toupper(code)));
            key->setTitle(title);
            if (pop) {
                pop->lblTitle().setText(title);
                pop->setHighlightedImg(imgExtraSelected_);
                pop->setShowExtraSelectedImage(true);
            }
        }
    }
    // The switch counts in the total but not among the array's buttons.
    for (std::size_t p = std::size_t(intTotalKeys() - 1); p < noted; ++p) keyButtons()[p]->removeFromSuperview();
}

signed char KeyboardASCIINumericSign::getRealKeyValue(int index) {
    const auto& values = arrayKeyboardValues();
    if (index < 0 || index >= int(values.size())) return 0;
    int code = std::stoi(values[std::size_t(index)]);
    if (!numericSign_ && index <= kDeleteIndex && shift_ && code != KeyCode::kDelete && code != 8 && code != 10 &&
        code != KeyCode::kShift && code != KeyCode::kLayoutSwitch)
        code -= 32;
    return static_cast<signed char>(code);
}

void KeyboardASCIINumericSign::keybtnClick(ui::Button& sender) {
    auto keep = sender.sharedFromThis();
    signed char code = getRealKeyValue(sender.tag() - intStartTag());
    CustomKeyboard::keybtnClick(sender);
    if (Configuration::objectForKey("KeySoundOpen").truth()) playBtnClickAudio();
    if (code == KeyCode::kLayoutSwitch) {
        setIsNumbericSignKeyboard(!numericSign_);
        sender.setTitle(fnd::localizedString(numericSign_ ? "Alphabet Keyboard" : "Numeric Sign"));
    } else if (code == KeyCode::kShift) {
        // The flag alone: the pressed key takes its images here.
        shift_ = !shift_;
        applyShiftImages(sender);
    }
}

void KeyboardASCIINumericSign::setIsNumbericSignKeyboard(bool numericSign) {
    if (numericSign == numericSign_) return;
    setShiftHighlighted(false);
    numericSign_ = numericSign;
    setArrayKeyboardValues(numericSign ? numericSignValues() : lettersValues());
    setIntTotalKeys(int(arrayKeyboardValues().size()));
    layoutKeyBtns();
}

void KeyboardASCIINumericSign::setShiftHighlighted(bool on) {
    if (on == shift_) return;
    shift_ = on;
    if (numericSign_) return;
    auto& keys = keyButtons();
    if (std::size_t(kShiftIndex) < keys.size()) applyShiftImages(*keys[kShiftIndex]);
}

void KeyboardASCIINumericSign::setSpecialTitle(const char* code, const std::string& title) {
    auto it = special_.find(code);
    if (it != special_.end()) it->second->setTitle(title, ui::ControlStateNormal);
}

void KeyboardASCIINumericSign::setLeftBtnTitle(const std::string& title) { setSpecialTitle("8", title); }
void KeyboardASCIINumericSign::setMiddleBtnTitle(const std::string& title) { setSpecialTitle("16", title); }
void KeyboardASCIINumericSign::setRightBtnTitle(const std::string& title) { setSpecialTitle("10", title); }

void KeyboardASCIINumericSign::playBtnClickAudio() { dev::SystemSound::play(kKeyClickSound); }

int KeyboardASCIINumericSign::indexOfCode(int code) const {
    const auto& values = arrayKeyboardValues();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::stoi(values[i]) == code) return int(i);
    return -1;
}

ui::Button* KeyboardASCIINumericSign::keyButtonAtIndex(int index) const {
    if (index < 0 || index >= intTotalKeys()) return nullptr;
    if (index == switchIndex()) {
        auto it = special_.find("16");
        return it == special_.end() ? nullptr : it->second.get();
    }
    std::size_t position = std::size_t(index < switchIndex() ? index : index - 1);
    const auto& keys = marrayKeyBtns();
    return position < keys.size() ? keys[position].get() : nullptr;
}

ui::KeyInput::Press KeyboardASCIINumericSign::nextKeyFor(const std::string& character) {
    Press none;
    auto press = [&](int index, bool types) { return Press{keyButtonAtIndex(index), types}; };
    if (character == "\b") return press(numericSign_ ? kNumericDeleteIndex : kDeleteIndex, true);
    if (character.size() != 1) return none;
    const char c = character[0];
    const bool digit = c >= '0' && c <= '9';
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    const bool sign = std::strchr("@#$%^&*", c) != nullptr;
    if (!digit && !lower && !upper && !sign) return none;
    // The layout that holds the character first.
    if (digit != numericSign_) return press(switchIndex(), false);
    if (digit) return press(indexOfCode(c), true);
    if ((lower && shift_) || (upper && !shift_)) return press(kShiftIndex, false);
    return press(indexOfCode(upper ? std::tolower(c) : c), true);
}
