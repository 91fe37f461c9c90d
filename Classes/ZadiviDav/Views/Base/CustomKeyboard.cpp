#include "ZadiviDav/Views/Base/CustomKeyboard.h"

#include "UI/Button.h"
#include "UI/ImageView.h"

CustomKeyboard::CustomKeyboard(const ui::Rect& frame) : ui::View(frame) {}

CustomKeyboard::~CustomKeyboard() {
    for (auto& b : marrayKeyBtns_) b->removeTarget(this, ui::ControlEventAllEvents);
}

void CustomKeyboard::initWithFrame() {
    intStartTag_ = 100;
    setExclusiveTouch(true);
    imgvKeyboardNormal_ = std::make_shared<ui::ImageView>(bounds());
    imgvKeyboardNormal_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(imgvKeyboardNormal_);
    intTotalKeys_ = getTotalKeys();
    setUpKeyBtns();
}

void CustomKeyboard::setUpKeyBtns() {
    for (int i = 0; i < intTotalKeys_; ++i) {
        auto button = getKeyBtnWithIndex(i);
        if (!button) continue;
        button->setTag(intStartTag_ + i);
        addSubview(button);
    }
}

void CustomKeyboard::addKeyAction(ui::Button& button) {
    button.removeTarget(this, ui::ControlEventTouchUpInside);
    button.addTarget(
        this, [this](ui::Control& sender, const ui::Event*) { keybtnClick(static_cast<ui::Button&>(sender)); },
        ui::ControlEventTouchUpInside);
}

std::shared_ptr<ui::Button> CustomKeyboard::getKeyBtnWithIndex(int index) {
    if (index >= 0 && index < int(marrayKeyBtns_.size())) return marrayKeyBtns_[std::size_t(index)];
    auto button = std::make_shared<ui::Button>();
    addKeyAction(*button);
    marrayKeyBtns_.push_back(button);
    return button;
}

void CustomKeyboard::keybtnClick(ui::Button& sender) {
    if (delegate_) delegate_->clickedKey(getRealKeyValue(sender.tag() - intStartTag_), *this);
}
