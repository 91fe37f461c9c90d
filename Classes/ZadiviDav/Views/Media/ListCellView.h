#pragma once
// A list row with an icon, a text and a tappable thumbnail button that carries its item's index.
#include <cstdint>
#include <functional>
#include <memory>

#include "Foundation/Value.h"
#include "UI/TableViewCell.h"
#include "ZadiviDav/Views/Media/CustomButtonView.h"

namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

class ListCellView : public ui::TableViewCell {
public:
    ListCellView(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ListCellView"; }

    void listCellLayout(std::shared_ptr<const ui::Image> image, const std::string& text);
    // Adds a thumbnail button for item `itemIndex` showing `btnImage`, records the item's entry of
    // `arrImages` in `items` under the index's decimal text, and sends taps to `action`. An index
    // outside `arrImages` records nothing.
    void layoutItems(fnd::Dictionary& items, int32_t itemIndex, std::shared_ptr<const ui::Image> btnImage,
                     const fnd::Array& arrImages, const void* target, std::function<void(CustomButtonView&)> action);

    CustomButtonView& button() const { return *button_; }
    ui::Label& label() const { return *label_; }
    ui::ImageView& icon() const { return *icon_; }
    const std::vector<std::shared_ptr<CustomButtonView>>& itemButtons() const { return items_; }

private:
    std::shared_ptr<CustomButtonView> button_;
    std::vector<std::shared_ptr<CustomButtonView>> items_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> icon_;
};
