#include "CallIntercepter/CIRowCell.h"

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"

std::shared_ptr<ui::TableViewCell> CIRowCell::make(ui::TableViewCellStyle style, const std::string& identifier,
                                                   const ui::Rect& separator, int separatorCaps,
                                                   std::initializer_list<LabelSpec> labels) {
    auto cell = std::make_shared<ui::TableViewCell>(style, identifier);
    cell->setSelectedBackgroundView(std::make_shared<ui::ImageView>(ui::Image::imageNamed("cell_select_bg.png")));
    auto line = std::make_shared<ui::ImageView>(separator);
    auto image = ui::Image::imageNamed("cell_line_bg.png");
    line->setImage(separatorCaps > 0 ? image->stretchableImage(separatorCaps, 1) : image);
    cell->contentView().addSubview(line);
    for (const LabelSpec& s : labels) {
        auto l = std::make_shared<ui::Label>(s.frame);
        l->setTag(s.tag);
        l->setFont(ui::Font::systemFontOfSize(s.fontSize));
        l->setTextColor(s.colour);
        l->setBackgroundColor(ui::Color::clear());
        if (s.rightAligned) l->setTextAlignment(ui::TextAlignment::Right);
        l->setShowsUserData(s.userData);
        cell->contentView().addSubview(l);
    }
    return cell;
}

ui::Label* CIRowCell::label(ui::TableViewCell& cell, int tag) {
    return dynamic_cast<ui::Label*>(cell.contentView().viewWithTag(tag));
}

void CIRowCell::setLabelsHidden(ui::TableView& table, ui::IndexPath row, std::initializer_list<int> tags, bool hidden) {
    auto cell = table.cellForRowAtIndexPath(row);
    if (!cell) return;
    for (int tag : tags)
        if (auto* l = label(*cell, tag)) l->setHidden(hidden);
}
