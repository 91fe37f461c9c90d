#include "CallIntercepter/TabImage.h"

#include "Foundation/Bundle.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
struct Kind {
    const char* titleKey;
    const char* normal;
    const char* highlighted;
};
constexpr Kind kKinds[] = {
    {"Mode", "tab_ico_mode_normal", "tab_ico_mode_click"},
    {"Black List", "tab_ico_black_normal", "tab_ico_black_click"},
    {"White List", "tab_ico_white_normal", "tab_ico_white_click"},
    {"History", "tab_ico_history_normal", "tab_ico_history_click"},
    {"Setting", "tab_ico_set_normal", "tab_ico_set_click"},
};
// a grey of 136, darkened to read at 4.5:1 on the tab bar.
const ui::Color kTitleGrey = ui::Color::rgb255(100, 100, 100);
}  // namespace

TabImage::TabImage(const ui::Rect& frame, unsigned index) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setUserInteractionEnabled(false);
    img_ = std::make_shared<ui::ImageView>(ui::Rect(27.5, 7, 25, 25));
    img_->setContentMode(ui::ContentMode::Center);
    addSubview(img_);
    if (index >= std::size(kKinds)) return;
    const Kind& kind = kKinds[index];
    img_->setImage(ui::Image::imageNamed(kind.normal));
    img_->setHighlightedImage(ui::Image::imageNamed(kind.highlighted));
    label_ = std::make_shared<ui::Label>(ui::Rect(0, 32, 80, 13));
    label_->setBackgroundColor(ui::Color::clear());
    label_->setFont(ui::Font::systemFontOfSize(11));
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setTextColor(kTitleGrey);
    label_->setText(fnd::localizedString(kind.titleKey));
    addSubview(label_);
}

void TabImage::setSelected(bool selected) {
    selected_ = selected;
    img_->setHighlighted(selected);
    if (label_) label_->setTextColor(selected ? ui::Color::whiteColor() : kTitleGrey);
}
