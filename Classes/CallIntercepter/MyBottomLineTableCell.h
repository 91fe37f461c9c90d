#pragma once
// A menu row: an icon, a bold title, optional right and bottom titles, and a dotted line along
// the bottom; highlighted as a pale green box.
#include <memory>
#include <string>

#include "UI/TableViewCell.h"

namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

class MyBottomLineTableCell : public ui::TableViewCell {
public:
    explicit MyBottomLineTableCell(const std::string& reuseIdentifier);
    std::string className() const override { return "MyBottomLineTableCell"; }

    // Builds the parts anew (dropping an earlier call's) and lays them out for the height.
    void setIcon(std::shared_ptr<const ui::Image> icon, const std::string& title, double cellHeight);
    void setRightTitle(const std::string& text);
    void setBottomTitle(const std::string& text);
    void setLineHidden(bool hidden);
    void setHighlighted(bool highlighted, bool animated) override;
    void layout();

    const std::shared_ptr<ui::View>& highlightBackground() const { return highlightBackground_; }
    const std::shared_ptr<ui::ImageView>& line() const { return line_; }
    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& rightTitleLabel() const { return rightTitleLabel_; }
    const std::shared_ptr<ui::Label>& bottomTitleLabel() const { return bottomTitleLabel_; }
    double cellHeight = 0;

private:
    std::shared_ptr<ui::View> highlightBackground_;
    std::shared_ptr<ui::ImageView> line_, icon_;
    std::shared_ptr<ui::Label> titleLabel_, rightTitleLabel_, bottomTitleLabel_;
};
