/*
 * Builds a fixed row of 320 by 44 points with an icon, a time, an amount and a unit, which the
 * table's data source fills through the public members.
 */
#include "NetworkTrafficScreens/DailyDetailCell.h"

#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

DailyDetailCell::DailyDetailCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setFrame(ui::Rect(0, 0, 320, 44));
    titleImage = std::make_shared<ui::ImageView>(ui::Rect(20, 12, 20, 20));
    timeLabel = std::make_shared<ui::Label>(ui::Rect(50, 0, 150, 44));
    timeLabel->setFont(ui::Font::systemFontOfSize(15));
    usageLabel = std::make_shared<ui::Label>(ui::Rect(190, 0, 80, 44));
    usageLabel->setFont(ui::Font::boldSystemFontOfSize(16));
    // Right alignment ends the amount at 190 + 80 = 270, 4 points before the unit at 274, so the
    // two read as one figure.
    usageLabel->setTextAlignment(ui::TextAlignment::Right);
    unitLabel = std::make_shared<ui::Label>(ui::Rect(274, 0, 36, 44));
    unitLabel->setFont(ui::Font::systemFontOfSize(13));
    unitLabel->setTextColor(ui::Color::white(0.42));  // a grey, darkened to 4.5:1
    for (auto& l : {timeLabel, usageLabel, unitLabel}) l->setBackgroundColor(ui::Color::clear());
    contentView().addSubview(titleImage);
    contentView().addSubview(timeLabel);
    contentView().addSubview(usageLabel);
    contentView().addSubview(unitLabel);
}
