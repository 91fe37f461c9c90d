#pragma once
// The header of one category in the keeper's list: an arrow (open or closed), the category's icon
// and name, and a green badge with the number of its accounts that widens leftwards for long counts.
#include <cstdint>
#include <memory>

#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class SectionHeaderCell : public ui::TableViewCell {
public:
    // The badge's right edge stays here however wide the count grows.
    static constexpr double kBadgeRight = 283;

    explicit SectionHeaderCell(const ui::Rect& frame);
    std::string className() const override { return "SectionHeaderCell"; }

    ui::ImageView& imgvArrow() const { return *imgvArrow_; }
    ui::ImageView& imgvIcon() const { return *imgvIcon_; }
    ui::Label& lblTitle() const { return *lblTitle_; }
    ui::ImageView& imgvCount() const { return *imgvCount_; }
    ui::Label& lblCount() const { return *lblCount_; }
    void setCount(std::int32_t count);

private:
    std::shared_ptr<ui::ImageView> imgvArrow_, imgvIcon_, imgvCount_;
    std::shared_ptr<ui::Label> lblTitle_, lblCount_;
};
