#pragma once
// A day of the month history: the month and the day, the use with its unit and the location mark,
// whose button opens the day's map.
#include <functional>
#include <memory>

#include "UI/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class DataUsageHistoryCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "dateUsageHistoryCellIdentifier";
    DataUsageHistoryCell();
    std::string className() const override { return "DataUsageHistoryCell"; }

    std::shared_ptr<ui::Label> dateLabel, dateDayLabel, usageLabel, unitLabel;
    std::shared_ptr<ui::ImageView> locationImage;
    std::shared_ptr<ui::Button> locationBtn;
    // The location button's action, with the button's tag (the row).
    std::function<void(int row)> locationDetailClick;
};
