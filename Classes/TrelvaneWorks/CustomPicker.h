#pragma once
// A panel with a toolbar (a title, then the cancel and confirm items) above a picker. The user of
// the panel sets the items' actions and the picker's data source and delegate.
#include <memory>

#include "UI/View.h"

namespace ui {
class BarButtonItem;
class Label;
class PickerView;
class Toolbar;
}  // namespace ui

class CustomPicker : public ui::View {
public:
    // The panel as its interface description lays it out (built in code).
    static std::shared_ptr<CustomPicker> loadFromInterface();

    CustomPicker();
    std::string className() const override { return "CustomPicker"; }

    // The toolbar's item at `index`, or null.
    std::shared_ptr<ui::BarButtonItem> buttonItemWithIndex(std::size_t index) const;
    std::shared_ptr<ui::BarButtonItem> cancelButtonItem() const { return buttonItemWithIndex(1); }
    std::shared_ptr<ui::BarButtonItem> confirmButtonItem() const { return buttonItemWithIndex(2); }

    const std::shared_ptr<ui::PickerView>& pickerView() const { return pickerView_; }
    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::Toolbar>& toolBar() const { return toolBar_; }

private:
    std::shared_ptr<ui::PickerView> pickerView_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Toolbar> toolBar_;
};
