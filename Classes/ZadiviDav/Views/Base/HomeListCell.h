#pragma once
// A row of the vault's home list: the kind's icon, its title and a line of statistics.
#include <memory>

#include "UI/TableViewCell.h"

class HomeListCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "SafeBoxHomeCellIdentifier";

    HomeListCell();
    std::string className() const override { return "HomeListCell"; }

    ui::ImageView& imgvIcon() const { return *imgvIcon_; }
    ui::Label& lblTitle() const { return *lblTitle_; }
    ui::Label& lblStatisticsInfo() const { return *lblStatisticsInfo_; }

private:
    std::shared_ptr<ui::ImageView> imgvIcon_;
    std::shared_ptr<ui::Label> lblTitle_, lblStatisticsInfo_;
};
