#include "ZadiviDav/Views/Base/HomeListCell.h"

#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, int grey) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextColor(ui::Color::rgb255(grey, grey, grey));
    l->setBackgroundColor(ui::Color::clear());
    return l;
}
}  // namespace

HomeListCell::HomeListCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    auto bg = std::make_shared<ui::ImageView>(ui::Image::imageNamed("home_cell_bg.png"));
    setBackgroundView(bg);
    imgvIcon_ = std::make_shared<ui::ImageView>(ui::Rect(28, 20, 95, 60));
    contentView().addSubview(imgvIcon_);
    lblTitle_ = label(ui::Rect(152, 36, 158, 21), 19, 29);
    contentView().addSubview(lblTitle_);
    lblStatisticsInfo_ = label(ui::Rect(152, 61, 158, 15), 13, 107);  // a grey of 155, darkened to 4.5:1
    contentView().addSubview(lblStatisticsInfo_);
    auto selected = std::make_shared<ui::View>(bounds());
    selected->setBackgroundColor(ui::Color::black().withAlpha(0.2));
    setSelectedBackgroundView(selected);
}
