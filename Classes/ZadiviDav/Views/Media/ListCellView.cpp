/*
 * Builds a table row out of a thumbnail button, a text label and an icon, all placed in the cell's
 * content view. The constructor makes these fixed parts, and listCellLayout only refills the icon
 * and the label. layoutItems goes further: it adds another button and enters that button's item in
 * the caller's dictionary.
 */
#include "ZadiviDav/Views/Media/ListCellView.h"

#include <string>

#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

ListCellView::ListCellView(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    button_ = std::make_shared<CustomButtonView>(ui::Rect{10, 0, 75, 75});
    contentView().addSubview(button_);
    label_ = std::make_shared<ui::Label>(ui::Rect{80, 15, 230, 45});
    label_->setTextAlignment(ui::TextAlignment::Left);
    contentView().addSubview(label_);
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{5, 0, 75, 75});
    contentView().addSubview(icon_);
}

void ListCellView::listCellLayout(std::shared_ptr<const ui::Image> image, const std::string& text) {
    icon_->setImage(std::move(image));
    label_->setText(text);
}

void ListCellView::layoutItems(fnd::Dictionary& items, int32_t itemIndex, std::shared_ptr<const ui::Image> btnImage,
                               const fnd::Array& arrImages, const void* target, std::function<void(CustomButtonView&)> action) {
    auto button = std::make_shared<CustomButtonView>(ui::Rect{10, 0, 75, 75});
    button->setBackgroundImage(btnImage);
    button->setBackgroundImage(btnImage, ui::ControlStateHighlighted);
    button->index = itemIndex;
    // With three pictures, index 2 is stored under "2", while -1 and 3 store nothing; the button
    // is added in every case.
    if (itemIndex >= 0 && std::size_t(itemIndex) < arrImages.size()) items[std::to_string(itemIndex)] = arrImages[std::size_t(itemIndex)];
    CustomButtonView* raw = button.get();
    // The action gets a plain pointer, since an owning one held by the button's own action would
    // keep the button alive.
    button->addTarget(target, [raw, action] { if (action) action(*raw); }, ui::ControlEventTouchUpInside);
    contentView().addSubview(button);
    items_.push_back(button);
}
