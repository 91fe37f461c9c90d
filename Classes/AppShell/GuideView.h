#pragma once
// One page of the settings guide: a green title, a picture and the explanation under it, laid out
// from the frame's top.
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
class TextView;
}  // namespace ui

class GuideView : public ui::View {
public:
    explicit GuideView(const ui::Rect& frame);
    std::string className() const override { return "GuideView"; }

    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::TextView& contextView() const { return *contextView_; }
    ui::ImageView& imageView() const { return *imageView_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextView> contextView_;
    std::shared_ptr<ui::ImageView> imageView_;
};
