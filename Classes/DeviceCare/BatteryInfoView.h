#pragma once
// One page of the battery care tips: a title, a picture and the tip's text.
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
class TextView;
}  // namespace ui

class BatteryInfoView : public ui::View {
public:
    static constexpr double kWidth = 310, kHeight = 356;

    explicit BatteryInfoView(const ui::Rect& frame);
    std::string className() const override { return "BatteryInfoView"; }

    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::TextView& contextView() const { return *contextView_; }
    ui::ImageView& imageView() const { return *imageView_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextView> contextView_;
    std::shared_ptr<ui::ImageView> imageView_;
};
