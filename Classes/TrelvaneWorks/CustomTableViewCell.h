#pragma once
// A table cell whose 28-point icon has rounded corners and a soft shadow under it.
#include <memory>

#include "UI/TableViewCell.h"

class CustomTableViewCell : public ui::TableViewCell {
public:
    CustomTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "CustomTableViewCell"; }
    void layoutSubviews() override;
    const std::shared_ptr<ui::ImageView>& shadowImageView() const { return shadowImageView_; }

private:
    std::shared_ptr<ui::ImageView> shadowImageView_;
};
