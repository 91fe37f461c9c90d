#pragma once
// One tab of the call-interception container as drawn over the tab bar: an icon over a title,
// lit when selected. It lets touches through to the tab item beneath.
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class TabImage : public ui::View {
public:
    // Kinds 0 to 4: Mode, Black List, White List, History, Setting; any other index has neither
    // icon images nor a title.
    TabImage(const ui::Rect& frame, unsigned index);
    std::string className() const override { return "TabImage"; }

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const std::shared_ptr<ui::ImageView>& img() const { return img_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    std::shared_ptr<ui::ImageView> img_;
    std::shared_ptr<ui::Label> label_;
    bool selected_ = false;
};
