/*
 * Lays out a day row of the month history at fixed positions, with the month and day signs as
 * constant labels and the other labels left empty for the table's data source. A tap on the
 * location button is passed on through the callback set by the data source.
 */
#include "NetworkTrafficScreens/DataUsageHistoryCell.h"

#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
std::shared_ptr<ui::Label> label(ui::Rect frame, double size, ui::TextAlignment alignment, const std::string& text = {}) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextAlignment(alignment);
    l->setBackgroundColor(ui::Color::clear());
    l->setTextColor(ui::Color::rgb255(60, 70, 78));
    if (!text.empty()) l->setText(text);
    return l;
}
}  // namespace

DataUsageHistoryCell::DataUsageHistoryCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setFrame(ui::Rect(0, 0, 320, 44));
    dateLabel = label(ui::Rect(14, 0, 26, 42), 16, ui::TextAlignment::Right);
    auto month = label(ui::Rect(40, 0, 18, 42), 13, ui::TextAlignment::Left, "月");
    dateDayLabel = label(ui::Rect(58, 0, 26, 42), 16, ui::TextAlignment::Right);
    auto day = label(ui::Rect(84, 0, 18, 42), 13, ui::TextAlignment::Left, "日");
    usageLabel = label(ui::Rect(130, 0, 96, 42), 17, ui::TextAlignment::Right);
    usageLabel->setFont(ui::Font::boldSystemFontOfSize(17));
    unitLabel = label(ui::Rect(230, 0, 32, 42), 13, ui::TextAlignment::Left);
    locationImage = std::make_shared<ui::ImageView>(ui::Rect(281, 12, 18, 18));
    locationBtn = ui::Button::buttonWithType(ui::ButtonType::Custom);
    locationBtn->setFrame(ui::Rect(266, 0, 48, 42));
    // The callback and the tag are read at the time of the tap, so a reused cell reports the row
    // it shows now; with no callback set, the tap does nothing.
    locationBtn->addTarget(this, [this] {
        if (locationDetailClick) locationDetailClick(locationBtn->tag());
    }, ui::ControlEventTouchUpInside);
    // The button comes last so that it lies over the location mark and takes the touches; both are
    // centred on x = 290.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{dateLabel, month, dateDayLabel, day, usageLabel,
                                                                          unitLabel, locationImage, locationBtn})
        contentView().addSubview(v);
}
