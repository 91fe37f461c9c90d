#include "TrelvaneWorks/CustomPicker.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/UIColor+Custom.h"
#include "UI/BarButtonItem.h"
#include "UI/Label.h"
#include "UI/PickerView.h"
#include "UI/Toolbar.h"

namespace {
constexpr double kPickerBarHeight = 44, kWheelHeight = 216;
}

CustomPicker::CustomPicker() : ui::View(ui::Rect(0, 0, 320, kPickerBarHeight + kWheelHeight)) {}

std::shared_ptr<CustomPicker> CustomPicker::loadFromInterface() {
    auto picker = std::make_shared<CustomPicker>();
    picker->toolBar_ = std::make_shared<ui::Toolbar>(ui::Rect(0, 0, 320, kPickerBarHeight));
    picker->toolBar_->barStyle = ui::BarStyle::Black;
    picker->toolBar_->tintColor = customToolbarColor();
    // Item 0 takes the room the title needs; 1 and 2 are the cancel and confirm items.
    picker->toolBar_->setItems({
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
        ui::BarButtonItem::withTitle(fnd::localizedString("Cancel"), ui::BarButtonItemStyle::Bordered, nullptr),
        ui::BarButtonItem::withTitle(fnd::localizedString("OK"), ui::BarButtonItemStyle::Done, nullptr),
    });
    picker->addSubview(picker->toolBar_);
    picker->lblTitle_ = std::make_shared<ui::Label>(ui::Rect(10, 0, 160, kPickerBarHeight));
    picker->lblTitle_->setBackgroundColor(ui::Color::clear());
    picker->lblTitle_->setTextColor(ui::Color::whiteColor());
    picker->lblTitle_->setFont(ui::Font::boldSystemFontOfSize(17));
    picker->addSubview(picker->lblTitle_);
    picker->pickerView_ = std::make_shared<ui::PickerView>(ui::Rect(0, kPickerBarHeight, 320, kWheelHeight));
    picker->pickerView_->showsSelectionIndicator = true;
    picker->addSubview(picker->pickerView_);
    return picker;
}

std::shared_ptr<ui::BarButtonItem> CustomPicker::buttonItemWithIndex(std::size_t index) const {
    if (!toolBar_ || index >= toolBar_->items().size()) return nullptr;
    return toolBar_->items()[index];
}
