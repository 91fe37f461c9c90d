/*
 * Builds the fixed layout of one mode row and leaves its images and texts empty for the owner to
 * set through the public parts. Tapping draws no highlight, since the selection style is off.
 */
#include "CallIntercepter/CIModeCell.h"

#include "UI/ImageView.h"
#include "UI/Label.h"

CIModeCell::CIModeCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(ui::Color::clear());
    // Check box and icon share a centre at 27.5, half the row's 55 points: 15 + 12.5 and 10 +
    // 17.5.
    imgVCheckBox = std::make_shared<ui::ImageView>(ui::Rect(12, 15, 25, 25));
    imgVIcon = std::make_shared<ui::ImageView>(ui::Rect(47, 10, 35, 35));
    lblTitle = std::make_shared<ui::Label>(ui::Rect(92, 8, 200, 20));
    lblTitle->setFont(ui::Font::boldSystemFontOfSize(16));
    lblTitle->setTextColor(ui::Color::rgb255(51, 51, 51));
    lblDetail = std::make_shared<ui::Label>(ui::Rect(92, 28, 200, 18));
    lblDetail->setFont(ui::Font::systemFontOfSize(11));
    lblDetail->setTextColor(ui::Color::rgb255(100, 100, 100));  // a grey of 136, darkened to 4.5:1
    // A detail wider than 200 points shrinks from size 11 down to 9 at the least.
    lblDetail->setAdjustsFontSizeToFitWidth(true);
    lblDetail->setMinimumFontSize(9);
    for (auto& label : {lblTitle, lblDetail}) label->setBackgroundColor(ui::Color::clear());
    for (auto v : {std::static_pointer_cast<ui::View>(imgVCheckBox), std::static_pointer_cast<ui::View>(imgVIcon),
                   std::static_pointer_cast<ui::View>(lblTitle), std::static_pointer_cast<ui::View>(lblDetail)})
        contentView().addSubview(v);
}
