#pragma once
// The backup screens' row: an icon, a bold title and a grey detail line over the list's line
// background.
#include <memory>
#include <string>

#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class DSNormalCell : public ui::TableViewCell {
public:
    static constexpr double kTitleTop = 11, kTitleHeight = 18, kDetailGap = 4;

    DSNormalCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~DSNormalCell() override;
    std::string className() const override { return "DSNormalCell"; }

    ui::ImageView& imgvIcon() const { return *imgvIcon_; }
    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::Label& detailLabel() const { return *detailLabel_; }

    // The line background every row but a list's last one shows.
    static std::shared_ptr<ui::View> lineBackground();
    // The detail's grey, dark enough to read on the line background.
    static ui::Color detailColor();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> imgvIcon_;
    std::shared_ptr<ui::Label> titleLabel_, detailLabel_;
};
