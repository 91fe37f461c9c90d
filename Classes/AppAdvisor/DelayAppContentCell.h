#pragma once
// A card of the daily list: the recommendation picture, name, price and fee kind, size, rating,
// the editors' comment, and buttons to collect the application and to download it. Its content
// stands upright in the pager's turned table.
#include <array>
#include <memory>
#include <string>

#include "AppAdvisor/AppInfoList.h"
#include "UI/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class UIStrikeLable;

class DelayAppContentCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DelayAppContentCell";

    DelayAppContentCell();
    std::string className() const override { return "DelayAppContentCell"; }

    void setupdelaycell(const std::shared_ptr<AppInfoList>& record);
    void setStars();
    void updateCollection();
    void onDownloadButtonTouched();
    void onCollectButtonTouched();
    void setUpWithDefaultData(const fnd::Value&) {}

    const std::shared_ptr<AppInfoList>& appItem() const { return appItem_; }
    ui::View& upright() const { return *upright_; }
    ui::ImageView& softImage() const { return *softImage_; }
    ui::Label& nameLabel() const { return *nameLabel_; }
    UIStrikeLable& pricenumLabel() const { return *pricenumLabel_; }
    ui::Label& priceLabel() const { return *priceLabel_; }
    ui::Label& sizeLabel() const { return *sizeLabel_; }
    ui::Label& textLabel() const { return *textLabel_; }
    ui::Button& collectbutton() const { return *collectbutton_; }
    ui::Button& downbutton() const { return *downbutton_; }
    ui::ImageView& star(int k) const { return *starsArray_[std::size_t(k)]; }

    void layoutSubviews() override;

private:
    int freeType_ = 2;
    std::shared_ptr<ui::View> upright_;
    std::shared_ptr<ui::ImageView> background_, softImage_;
    std::shared_ptr<ui::Label> nameLabel_, priceLabel_, split1_, sizeLabel_, split2_, downloadLabel_, textLabel_;
    std::shared_ptr<UIStrikeLable> pricenumLabel_;
    std::shared_ptr<ui::Button> downbutton_, collectbutton_;
    std::array<std::shared_ptr<ui::ImageView>, 5> starsArray_;
    std::shared_ptr<AppInfoList> appItem_;
};
