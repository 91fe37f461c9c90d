#pragma once
// A row of the day detail: an icon, the hour (or the calibration) and the amount with its unit.
#include <memory>

#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class DailyDetailCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "dailyDetailCellIdentifier";
    DailyDetailCell();
    std::string className() const override { return "DailyDetailCell"; }

    std::shared_ptr<ui::Label> timeLabel, usageLabel, unitLabel;
    std::shared_ptr<ui::ImageView> titleImage;
};
