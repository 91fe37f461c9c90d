/*
 * Adds a third, centred label to a value-style row and, at each layout, places name, id and detail
 * from left to right, each starting from the frame of the one before.
 */
#include "DeviceCare/ProcessInfoCell.h"

#include "UI/Label.h"

ProcessInfoCell::ProcessInfoCell(ui::TableViewCellStyle, const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Value1, reuseIdentifier), pidLabel_(std::make_shared<ui::Label>()) {
    pidLabel_->setBackgroundColor(ui::Color::clear());
    pidLabel_->setTextAlignment(ui::TextAlignment::Center);
    contentView().addSubview(pidLabel_);
}

void ProcessInfoCell::layoutSubviews() {
    // Must run first: the name's position and height, read below, come from the base layout.
    ui::TableViewCell::layoutSubviews();
    ui::Label& name = *textLabel();
    const ui::Rect n = name.frame();
    name.setFrame(ui::Rect(n.x(), n.y(), 150, n.height()));
    name.setAdjustsFontSizeToFitWidth(true);
    // With the name at x = 10 it ends at 160, so the id spans 150 to 250 and the detail 250 to
    // 320.
    pidLabel_->setFrame(ui::Rect(name.frame().maxX() - 10, n.y(), 100, n.height()));
    if (ui::Label* detail = detailTextLabel()) {
        detail->setFrame(ui::Rect(pidLabel_->frame().maxX(), n.y(), 70, n.height()));
        detail->setTextAlignment(ui::TextAlignment::Center);
    }
}
