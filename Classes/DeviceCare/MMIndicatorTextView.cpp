/*
 * Lays out a one-line title that may shrink to 12 points above a description of up to two lines.
 * Each setter stores its string and updates the label at once, and setIntPercent() goes through
 * both setters.
 */
#include "DeviceCare/MMIndicatorTextView.h"

#include "DeviceCare/DeviceCareKit.h"
#include "Foundation/Format.h"
#include "UI/Label.h"

MMIndicatorTextView::MMIndicatorTextView(ui::Point origin) : ui::View(ui::Rect(origin.x, origin.y, kWidth, kHeight)) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    lblTitle_ = devicecare::plainLabel(ui::Rect(0, 14, kWidth, 22), 15, ui::Color::rgb255(38, 54, 68), true);
    lblTitle_->setAdjustsFontSizeToFitWidth(true);
    lblTitle_->setMinimumFontSize(12);
    addSubview(lblTitle_);
    lblDescription_ = devicecare::plainLabel(ui::Rect(0, 44, kWidth, 40), 13, ui::Color::rgb255(96, 104, 110));
    lblDescription_->setNumberOfLines(2);
    lblDescription_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    addSubview(lblDescription_);
}

void MMIndicatorTextView::setStrTitle(const std::string& title) {
    strTitle_ = title;
    lblTitle_->setText(title);
}

void MMIndicatorTextView::setStrDesc(const std::string& desc) {
    strDesc_ = desc;
    lblDescription_->setText(desc);
}

// Replaces both texts, so a title or description set earlier is lost; 20 gives a title starting
// "加速20%".
void MMIndicatorTextView::setIntPercent(int percent) {
    setStrTitle(fnd::format("加速%d%%，还可以更快！", {percent}));
    setStrDesc("建议继续加速，以达到最佳状态！");
}
